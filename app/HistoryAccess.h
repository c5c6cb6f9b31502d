#pragma once

#include <QString>

class Prompts;
class TFormMain;

// The station's archive button opens the archive window over the results store, made at the first
// request and kept for the program's life. A selection opened as a journal is drawn in the station's
// journal chart and brings the main window to the front.
void attachHistory(TFormMain& form, const QString& storeFileName, Prompts& prompts);
