// The report template reader, zetra::report::readTemplate: the input is the template's bytes.
//
// Properties: reading either gives a template or throws ReportError (with a message), nothing else.
// A template it gives keeps the limits the reader promises the layout engine: a page with room
// inside its margins and 1 to 9 passes, at least one band, at most one title and one page footer
// band, data bands that name their dataset, unique non-empty names, finite boxes within the
// coordinate limits, sane font sizes and frame widths, and number patterns the formatter
// understands, which then format any value into digits, a sign and the chosen separator.

#include "charts/report/NumberPattern.h"
#include "charts/report/ReportErrors.h"
#include "charts/report/TemplateReader.h"
#include "fuzz/FuzzSupport.h"

#include <QSet>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace {

using namespace zetra::report;

constexpr double kMaxCoordinate = 100000;

bool finiteIn(double v, double lo, double hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

void checkPattern(const ReportObject& o)
{
    static const double values[] = {0.0,
                                    -0.0,
                                    1.0,
                                    -1.0,
                                    2.0 / 3.0,
                                    12.5,
                                    0.25,
                                    -1234567.891,
                                    1e15,
                                    -1e-9,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity()};
    for (const double v : values) {
        const QString text = formatNumberPattern(v, o.numberFormat, o.decimalSeparator);
        FUZZ_CHECK(!text.isEmpty(), "pattern \"%s\" wrote nothing for %g", qPrintable(o.numberFormat), v);
        if (!std::isfinite(v))
            continue;
        for (const QChar c : text)
            FUZZ_CHECK(c.isDigit() || c == u'-' || c == o.decimalSeparator,
                       "pattern \"%s\" wrote \"%s\" for %g", qPrintable(o.numberFormat), qPrintable(text), v);
    }
}

void checkTemplate(const ReportTemplate& t)
{
    const PageSetup& p = t.page;
    FUZZ_CHECK(finiteIn(p.sizePoints.width(), 10, 10000) && finiteIn(p.sizePoints.height(), 10, 10000),
               "page %gx%g points", p.sizePoints.width(), p.sizePoints.height());
    FUZZ_CHECK(p.passes >= 1 && p.passes <= 9, "%d passes", p.passes);
    const QSizeF size = p.sizeUnits();
    FUZZ_CHECK(p.margins.left() >= 0 && p.margins.top() >= 0 && p.margins.right() >= 0 &&
                   p.margins.bottom() >= 0,
               "negative margin");
    FUZZ_CHECK(p.margins.left() + p.margins.right() < size.width() &&
                   p.margins.top() + p.margins.bottom() < size.height(),
               "margins leave no room on a %gx%g page", size.width(), size.height());

    FUZZ_CHECK(!t.bands.isEmpty(), "a template without bands");
    int titles = 0, footers = 0;
    QSet<QString> names;
    for (const Band& b : t.bands) {
        titles += b.kind == BandKind::ReportTitle ? 1 : 0;
        footers += b.kind == BandKind::PageFooter ? 1 : 0;
        FUZZ_CHECK(b.kind != BandKind::MasterData || !b.dataset.isEmpty(), "data band %s without dataset",
                   qPrintable(b.name));
        FUZZ_CHECK(finiteIn(b.top, -kMaxCoordinate, kMaxCoordinate) && finiteIn(b.height, 0, kMaxCoordinate),
                   "band %s at %g height %g", qPrintable(b.name), b.top, b.height);
        FUZZ_CHECK(!b.name.isEmpty() && !names.contains(b.name), "band name \"%s\" empty or repeated",
                   qPrintable(b.name));
        names.insert(b.name);
        for (const ReportObject& o : b.objects) {
            FUZZ_CHECK(!o.name.isEmpty() && !names.contains(o.name), "object name \"%s\" empty or repeated",
                       qPrintable(o.name));
            names.insert(o.name);
            const QRectF& r = o.box;
            FUZZ_CHECK(finiteIn(r.left(), -kMaxCoordinate, kMaxCoordinate) &&
                           finiteIn(r.top(), -kMaxCoordinate, kMaxCoordinate) &&
                           finiteIn(r.width(), 0, kMaxCoordinate) && finiteIn(r.height(), 0, kMaxCoordinate),
                       "object %s box out of limits", qPrintable(o.name));
            FUZZ_CHECK(finiteIn(o.frame.width, 0, 100), "frame width %g", o.frame.width);
            FUZZ_CHECK(o.kind == ObjectKind::Picture || finiteIn(o.font.pointSize, 1, 500), "font size %g",
                       o.font.pointSize);
            FUZZ_CHECK(o.kind == ObjectKind::Picture || !o.font.family.trimmed().isEmpty(),
                       "empty font family");
            if (!o.numberFormat.isEmpty()) {
                FUZZ_CHECK(isNumberPattern(o.numberFormat), "pattern \"%s\" accepted",
                           qPrintable(o.numberFormat));
                checkPattern(o);
            }
        }
    }
    FUZZ_CHECK(titles <= 1 && footers <= 1, "%d title and %d footer bands", titles, footers);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication<QCoreApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    ReportTemplate t;
    try {
        t = readTemplate(xml);
    } catch (const ReportError& e) {
        FUZZ_CHECK(!e.text().isEmpty(), "an error without a message");
        return 0;
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, "reading ended in %s: %s", typeid(e).name(), e.what());
    }
    checkTemplate(t);
    return 0;
}
