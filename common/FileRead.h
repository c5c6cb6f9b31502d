#pragma once

#include <QFile>
#include <QString>

// Opens `file` (its name already set) for reading only when the name is a regular file, a symbolic
// link to one included, and never blocks doing so. A FIFO or a device where a settings file, a table
// or a journal belongs would hang the open (a FIFO with no writer) or the read (one that never ends)
// with the window frozen. On refusal `why` says why in the operator's words: the system's reason, or
// "это не обычный файл".
bool openRegularFileForReading(QFile& file, QString* why = nullptr);
