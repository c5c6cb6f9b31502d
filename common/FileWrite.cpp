#include "common/FileWrite.h"

#include "common/Errors.h"

#include <QSaveFile>

void writeWholeFile(const QString& fileName, const QByteArray& bytes, bool allowDirectWrite)
{
    // Unbuffered, so that a short write shows here: Qt 6.4 lets a buffered QSaveFile commit after its
    // final flush wrote only part of the data, truncating the file.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(allowDirectWrite);
    QString reason;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reason = file.errorString();
    } else if (file.write(bytes) != bytes.size()) {
        reason = QStringLiteral("записано не всё (нет места на диске?)");
        file.cancelWriting();
    } else if (!file.commit()) {
        reason = file.errorString();
    }
    if (!reason.isNull())
        throw InOutError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, reason));
}
