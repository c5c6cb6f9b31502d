#pragma once

#include "charts/report/PageModel.h"
#include "charts/report/Report.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace reporttest {

using namespace zetra::report;

// A template with an A4 page (margins 72/36/36/36 layout units) around the given bands.
inline QByteArray templateWith(const QString& bands)
{
    return QStringLiteral(
               "<report name=\"T\">"
               "<page paper=\"A4\" width=\"595\" height=\"842\" left=\"72\" top=\"36\" right=\"36\""
               " bottom=\"36\" passes=\"2\"/>%1</report>")
        .arg(bands)
        .toUtf8();
}

// The page's height in layout units: A4 is 842 points, 96/72 units to the point.
inline double a4HeightUnits()
{
    return 842.0 * 96.0 / 72.0;
}

// Texts of every item of that name over all pages, in order.
inline QStringList textsOf(const PreparedReport& r, const QString& name)
{
    QStringList out;
    for (const Page& p : r.pages)
        for (const PageItem* item : p.itemsNamed(name))
            out << item->shownText();
    return out;
}

inline const PageItem* itemOf(const Page& page, const QString& name, int index = 0)
{
    const auto items = page.itemsNamed(name);
    return index < items.size() ? items[index] : nullptr;
}

// Runs a poppler tool; an empty result when it is missing or fails.
inline QString poppler(const QString& tool, const QStringList& args)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return QString();
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page count pdfinfo reads from a PDF file; -1 when it cannot.
inline int pdfPageCount(const QString& file)
{
    const QString info = poppler(QStringLiteral("pdfinfo"), {file});
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace reporttest
