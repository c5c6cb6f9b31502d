#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole new content of `fileName`. The bytes go to a temporary file beside it,
// which is renamed into place only when everything was written, so a failure (a full disk, a
// read-only folder) leaves an old file as it was. Throws InOutError naming the file.
//
// `allowDirectWrite`: where the folder forbids the temporary file but the file itself is writable,
// write it in place instead (for pictures and exports, where losing an old copy costs little).
void writeWholeFile(const QString& fileName, const QByteArray& bytes, bool allowDirectWrite = false);
