#include "FileWrite.h"

#include "Errors.h"

#include <QSaveFile>

void writeWholeFile(const QString& fileName, const QByteArray& bytes, bool allowDirectWrite)
{
    // Unbuffered, so that a short write shows here: Qt 6.4 lets a buffered QSaveFile commit after its
    // final flush wrote only part of the data, truncating the file.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(allowDirectWrite);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (written) {
        written = file.write(bytes) == bytes.size() && file.commit();
        if (!written)
            file.cancelWriting();
    }
    if (!written) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("записано не всё (нет места на диске?)");
        throw InOutError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, reason));
    }
}
