#pragma once

#include <QString>

class IniFile;
class Prompts;
class ResultsWriter;
class TFormMain;

// The station's archive button opens the archive window over the results store, made at the first
// request and kept for the program's life: a window to assistive technology, its place kept in section
// "HistoryWindow" of the settings file. A selection opened as a journal is drawn in the station's
// journal chart and brings the main window to the front. Each tightening the writer (when given) stores
// is told to the archive, which announces it when its list would show it.
void attachHistory(TFormMain& form, IniFile& ini, const QString& storeFileName, ResultsWriter* writer,
                   Prompts& prompts);
