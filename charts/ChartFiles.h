#pragma once

#include <QString>
#include <QStringList>

class QImage;

// File dialog filters and picture files shared by the chart frames.

// Qt file-dialog filters from a list written "description|pattern|description|pattern|...". The entry
// numbered `selected` (from 0) comes first, because a Qt dialog preselects its first filter; the
// others follow in their order. A description's own "(...)" is replaced by the entry's pattern, and
// "*.*" becomes "*", which matches every file also where names need not contain a dot:
// "All files (*.*)|*.*" gives "All files (*)".
QStringList qtFileFilters(const QString& barList, int selected);

// Saves a picture as a Windows bitmap, whatever extension the name has, replacing a file that is
// there. Throws InOutError naming the file.
void saveBitmapFile(const QImage& image, const QString& fileName);
