#include "charts/report/ReportTemplate.h"

namespace zetra::report {

QSizeF PageSetup::sizeUnits() const
{
    const QSizeF s = sizePoints * kUnitsPerPoint;
    return landscape ? s.transposed() : s;
}

QPageSize PageSetup::pageSize() const
{
    // A known paper by name; otherwise the stored size, which QPageSize matches to a standard one
    // when it is close enough.
    const QPageSize byName =
        paper.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0   ? QPageSize(QPageSize::A4)
        : paper.compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0 ? QPageSize(QPageSize::A3)
                                                                       : QPageSize();
    if (byName.isValid())
        return byName;
    return QPageSize(sizePoints, QPageSize::Point, paper);
}

ReportObject* ReportTemplate::findObject(const QString& objectName)
{
    for (Band& b : bands)
        for (ReportObject& o : b.objects)
            if (o.name == objectName)
                return &o;
    return nullptr;
}

const Band* ReportTemplate::findBand(BandKind kind) const
{
    for (const Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

} // namespace zetra::report
