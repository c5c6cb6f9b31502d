#include "wrench/DeviationTable.h"

#include "common/Errors.h"
#include "common/FileRead.h"
#include "common/FileWrite.h"
#include "common/Identifiers.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace wrench {

namespace {

// A table of a dozen rows is a few hundred bytes; a file far larger is not a table.
constexpr qint64 kMaxTableBytes = 1 << 20;
constexpr int kFields = 5;
constexpr double kOpen = std::numeric_limits<double>::infinity();

// The shortest text that reads back to the same double, always with '.', whatever the user's locale:
// the file is shared between stations set up in different regional formats.
QByteArray numberText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest).toUtf8();
}

double number(const QString& field)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(field, &ok);
    if (!ok || !std::isfinite(v))
        throw ConversionError(
            QStringLiteral("\"%1\" не является числом (дробную часть отделяют точкой)").arg(field));
    return v;
}

// A faulty line as the message quotes it: whole when short, every character visible.
QString shownLine(const QString& line)
{
    constexpr int kShown = 80;
    const QString visible = visibleIdentifier(line);
    return visible.size() > kShown ? visible.left(kShown) + u'…' : visible;
}

DeviationTable::Row parseRow(const QString& line)
{
    const QStringList f = line.split(u';');
    if (f.size() != kFields)
        throw ConversionError(
            QStringLiteral("ожидается %1 полей через \";\", а не %2").arg(kFields).arg(f.size()));
    DeviationTable::Row r;
    r.type = typeFromCode(f[0].trimmed());
    r.classes = f[1].trimmed();
    if (r.classes.isEmpty())
        throw ConversionError(QStringLiteral("не указаны классы"));
    for (qsizetype i = 0; i < r.classes.size(); ++i) {
        const QChar c = r.classes[i];
        if (c.unicode() > 0x7F || !findToolClass(r.type, char(c.unicode())))
            throw ConversionError(
                QStringLiteral("класса \"%1\" нет у инструментов типа %2").arg(c).arg(typeCode(r.type)));
        if (r.classes.indexOf(c) != i)
            throw ConversionError(QStringLiteral("класс %1 указан дважды").arg(c));
    }
    const QString above = f[2].trimmed();
    const QString upTo = f[3].trimmed();
    r.aboveNm = above.isEmpty() ? 0 : number(above);
    r.upToNm = upTo.isEmpty() ? kOpen : number(upTo);
    r.percent = number(f[4].trimmed());
    if (r.aboveNm < 0)
        throw ConversionError(QStringLiteral("нижняя граница %1 Н·м меньше нуля").arg(above));
    if (r.upToNm <= r.aboveNm)
        throw ConversionError(QStringLiteral("верхняя граница %1 Н·м не больше нижней %2 Н·м")
                                  .arg(upTo, above.isEmpty() ? QStringLiteral("0") : above));
    if (r.percent <= 0)
        throw ConversionError(QStringLiteral("допуск %1 % не больше нуля").arg(f[4].trimmed()));
    if (r.percent > kMaxPermissiblePercent)
        throw ConversionError(
            QStringLiteral("допуск %1 % больше %2 %").arg(f[4].trimmed()).arg(kMaxPermissiblePercent));
    return r;
}

} // namespace

DeviationTable DeviationTable::builtIn()
{
    return read(QStringLiteral(":/wrench/deviations.csv"));
}

DeviationTable DeviationTable::parse(const QByteArray& text, const QString& where)
{
    DeviationTable table;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i) + 1;
        const auto fault = [&](const QString& why) {
            return ConversionError(
                QStringLiteral("Файл \"%1\", строка %2: %3").arg(where).arg(lineNumber).arg(why));
        };
        QByteArray bytes = lines[i];
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        if (i == 0 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3); // the byte-order mark some editors put before UTF-8 text
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = utf8(bytes);
        if (utf8.hasError())
            throw fault(QStringLiteral("строка не является текстом UTF-8"));
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(u'#')) {
            QString comment = trimmed.mid(1);
            if (comment.startsWith(u' '))
                comment.remove(0, 1);
            table.comments << comment;
            continue;
        }
        try {
            table.rows << parseRow(trimmed);
        } catch (const ConversionError& e) {
            throw fault(e.text() + QStringLiteral(": \"%1\"").arg(shownLine(trimmed)));
        }
    }
    if (table.rows.isEmpty())
        throw ConversionError(
            QStringLiteral("Файл \"%1\": в таблице нет ни одной строки допуска").arg(where));
    return table;
}

DeviationTable DeviationTable::read(const QString& fileName)
{
    QFile file(fileName);
    QString why;
    if (!openRegularFileForReading(file, &why))
        throw InOutError(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, why));
    // Read one byte past the limit rather than trusting size(): the file may grow while it is read.
    const QByteArray bytes = file.read(kMaxTableBytes + 1);
    if (bytes.size() > kMaxTableBytes)
        throw InOutError(QStringLiteral("Файл \"%1\" слишком велик для таблицы допусков").arg(fileName));
    return parse(bytes, fileName);
}

QByteArray DeviationTable::text() const
{
    QByteArray out;
    for (const QString& c : comments)
        out += (c.isEmpty() ? QByteArray("#") : "# " + c.toUtf8()) + '\n';
    for (const Row& r : rows) {
        out += typeCode(r.type).toUtf8() + ';' + r.classes.toUtf8() + ';' + numberText(r.aboveNm) + ';' +
               (std::isinf(r.upToNm) ? QByteArray() : numberText(r.upToNm)) + ';' + numberText(r.percent) +
               '\n';
    }
    return out;
}

void DeviationTable::write(const QString& fileName) const
{
    writeWholeFile(fileName, text());
}

std::optional<double> DeviationTable::permissible(ToolType type, char letter, double rangeMaxNm) const
{
    for (const Row& r : rows)
        if (r.type == type && r.classes.contains(QChar::fromLatin1(letter)) && rangeMaxNm > r.aboveNm &&
            rangeMaxNm <= r.upToNm)
            return r.percent;
    return std::nullopt;
}

} // namespace wrench
