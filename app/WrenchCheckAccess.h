#pragma once

#include <QString>
#include <functional>

class IniFile;
class Prompts;
class ResultsWriter;
class TFormMain;

// The station's wrench-check button opens the check window, made at the first request and kept for the
// program's life: a window to assistive technology, its place kept in section "WrenchCheckWindow" of the
// settings file. A check kept by the writer is shown in the archive when it is open. `playTool`, when
// given, is told the tool to play on a simulated bench: release (first peak) or not, and the target in N·m.
void attachWrenchCheck(TFormMain& form, IniFile& ini, const QString& storeFileName, ResultsWriter* writer,
                       const QString& stationName, Prompts& prompts,
                       std::function<void(bool firstPeak, double targetNm)> playTool = {});
