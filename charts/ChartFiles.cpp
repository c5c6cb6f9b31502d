#include "charts/ChartFiles.h"

#include "common/Errors.h"
#include "common/FileWrite.h"

#include <QBuffer>
#include <QImage>

QStringList qtFileFilters(const QString& barList, int selected)
{
    const QStringList parts = barList.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (description.endsWith(u')')) {
            const qsizetype open = description.lastIndexOf(u'(');
            if (open >= 0)
                description = description.left(open).trimmed();
        }
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == u"*.*")
                p = QStringLiteral("*");
        }
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
    }
    if (selected > 0 && selected < filters.size())
        filters.move(selected, 0);
    return filters;
}

void saveBitmapFile(const QImage& image, const QString& fileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP"))
        throw InOutError(QStringLiteral("Не удалось сохранить рисунок в файл \"%1\"").arg(fileName));
    // A picture is cheap to make again: where the folder forbids the temporary file, write in place.
    writeWholeFile(fileName, bytes, true);
}
