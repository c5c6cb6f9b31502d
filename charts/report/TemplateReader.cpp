/*
 * Turns the XML text of a report template into a ReportTemplate and refuses whatever it does not
 * recognise: unknown elements and attributes, stray text, values out of range, repeated names. One
 * Reader makes a single forward pass; read takes the root and hands each child to readPage or
 * readBand, and readBand hands its objects to readMemo or readPicture. Each of these reads its
 * attributes while the cursor is on the start tag and then consumes everything up to its own end
 * tag, which is what keeps the nested loops in step. Errors are thrown as ReportError, and those
 * found during the pass carry line and column.
 */
#include "charts/report/TemplateReader.h"

#include "charts/report/NumberPattern.h"
#include "charts/report/ReportErrors.h"

#include <QSet>
#include <QXmlStreamReader>
#include <cmath>

namespace zetra::report {

namespace {

// A template is a few kilobytes; anything far larger is not one.
constexpr qsizetype kMaxTemplateBytes = 4 * 1024 * 1024;
constexpr double kMaxCoordinate = 100000; // layout units, about 26 metres
// Counted over the whole template, not per band.
constexpr int kMaxObjects = 10000;

// Holds the cursor and what has been gathered so far, so an instance is good for one call of read.
class Reader
{
public:
    explicit Reader(const QByteArray& xml) : m_xml(xml), m_bytes(xml.size()) {}

    ReportTemplate read()
    {
        // Checked before the first token is parsed; exactly 4 MiB still passes.
        if (m_bytes > kMaxTemplateBytes)
            throw ReportError(QStringLiteral("Шаблон отчета слишком велик (%1 байт)").arg(m_bytes));
        if (!nextElement() || m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("ожидался элемент <report>"));
        ReportTemplate t;
        allowOnly({"name", "version"});
        t.name = m_xml.attributes().value(QLatin1String("name")).toString();
        bool page = false;
        // Ends at the closing report tag, because readPage and readBand have consumed their own
        // end tags by the time they return.
        while (nextElement()) {
            if (m_xml.name() == QLatin1String("page")) {
                if (page)
                    fail(QStringLiteral("элемент <page> повторяется"));
                page = true;
                t.page = readPage();
            } else if (m_xml.name() == QLatin1String("band")) {
                t.bands.append(readBand());
            } else {
                fail(QStringLiteral("неизвестный элемент <%1>").arg(m_xml.name()));
            }
        }
        // Whatever follows the root (and the end of the document) must be well-formed too.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            checkToken();
        }
        // atEnd is also true after an error, so leaving the loop alone does not prove the document
        // complete.
        if (m_xml.hasError())
            xmlFail();
        if (!page)
            throw ReportError(QStringLiteral("В шаблоне отчета нет элемента <page>"));
        if (t.bands.isEmpty())
            throw ReportError(QStringLiteral("В шаблоне отчета нет ни одной полосы"));
        // Title and footer may each appear once at most, while data bands may repeat. These checks
        // concern the whole template, so their messages give no position.
        for (BandKind once : {BandKind::ReportTitle, BandKind::PageFooter}) {
            int count = 0;
            for (const Band& b : t.bands)
                count += b.kind == once ? 1 : 0;
            if (count > 1)
                throw ReportError(
                    QStringLiteral("В шаблоне отчета больше одной полосы заголовка или подвала"));
        }
        return t;
    }

private:
    // The position is where the cursor stands now, so a value should be checked before reading on.
    // Being noreturn, it can also end functions that return a value, such as flag.
    [[noreturn]] void fail(const QString& what)
    {
        throw ReportError(QStringLiteral("Шаблон отчета, строка %1, столбец %2: %3")
                              .arg(m_xml.lineNumber())
                              .arg(m_xml.columnNumber())
                              .arg(what));
    }
    [[noreturn]] void xmlFail() { fail(m_xml.errorString()); }

    // Tokens between elements may be white space, comments and the like, never text.
    void checkToken()
    {
        if (m_xml.hasError())
            xmlFail();
        // Only the first 40 characters are quoted, which keeps the message short.
        if (m_xml.isCharacters() && !m_xml.isWhitespace())
            fail(QStringLiteral("текст вне атрибутов: \"%1\"").arg(m_xml.text().trimmed().left(40)));
    }

    // The next child element of the current one; false at the current element's end.
    bool nextElement()
    {
        // Works only if the caller finishes each child first. For a band with one memo, the first
        // call stops at the memo, readMemo consumes the memo's end, and the next call meets the
        // band's end and returns false. An empty tag such as <memo/> yields a start and an end
        // token as well.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            checkToken();
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement)
                return false;
        }
        if (m_xml.hasError())
            xmlFail();
        return false;
    }

    // Needed even for elements that never have children, since it also consumes the end tag;
    // without it the parent's loop would take that tag for its own end.
    void noChildren()
    {
        if (nextElement())
            fail(QStringLiteral("неожиданный элемент <%1>").arg(m_xml.name()));
    }

    // Makes a misspelt attribute an error instead of letting its default apply unnoticed.
    void allowOnly(std::initializer_list<const char*> names)
    {
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            bool known = false;
            for (const char* n : names)
                known = known || a.name() == QLatin1String(n);
            if (!known)
                fail(QStringLiteral("неизвестный атрибут %1 у <%2>").arg(a.name(), m_xml.name()));
        }
    }

    // Attributes belong to the start tag under the cursor, so they must all be read before
    // nextElement or noChildren moves on.
    bool has(const char* name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }
    // Gives an empty string both for a missing and for an empty attribute; has tells the two
    // apart.
    QString text(const char* name) const { return m_xml.attributes().value(QLatin1String(name)).toString(); }

    // Checks presence only. An empty name is caught later by unique, an empty kind by the
    // comparison in readBand.
    QString required(const char* name)
    {
        if (!has(name))
            fail(QStringLiteral("у <%1> нет атрибута %2").arg(m_xml.name(), QLatin1String(name)));
        return text(name);
    }

    // Both limits are inclusive. The fallback is returned as given, without a range check, and a
    // missing attribute that is needed ends in required, which throws.
    double number(const char* name, double min, double max, bool needed = true, double fallback = 0)
    {
        if (!has(name)) {
            if (needed)
                required(name);
            return fallback;
        }
        const QString t = text(name).trimmed();
        bool ok = false;
        const double v = t.toDouble(&ok); // the template's own notation: '.' as separator
        if (!ok || !std::isfinite(v))
            fail(QStringLiteral("атрибут %1=\"%2\" не является числом").arg(QLatin1String(name), t));
        if (v < min || v > max)
            fail(QStringLiteral("атрибут %1=%2 вне допустимых пределов %3..%4")
                     .arg(QLatin1String(name), t, QString::number(min), QString::number(max)));
        return v;
    }

    // Takes exactly these two lowercase words; "True" or "1" is an error, not false.
    bool flag(const char* name, bool fallback)
    {
        if (!has(name))
            return fallback;
        const QString t = text(name);
        if (t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("false"))
            return false;
        fail(QStringLiteral("атрибут %1=\"%2\": ожидалось true или false").arg(QLatin1String(name), t));
    }

    // "#ff8000" is read as the hexadecimal number ff8000, and fromRgb makes the colour opaque.
    // Memo fills pass an invalid colour as fallback, which stands for no fill.
    QColor colour(const char* name, const QColor& fallback)
    {
        if (!has(name))
            return fallback;
        const QString t = text(name);
        bool ok = t.size() == 7 && t[0] == u'#';
        const uint rgb = ok ? t.mid(1).toUInt(&ok, 16) : 0;
        if (!ok)
            fail(QStringLiteral("атрибут %1=\"%2\": ожидался цвет #RRGGBB").arg(QLatin1String(name), t));
        return QColor::fromRgb(QRgb(rgb));
    }

    // Positions may be negative, sizes may be zero but not negative, and all four attributes are
    // required.
    QRectF box()
    {
        const double left = number("left", -kMaxCoordinate, kMaxCoordinate);
        const double top = number("top", -kMaxCoordinate, kMaxCoordinate);
        const double width = number("width", 0, kMaxCoordinate);
        const double height = number("height", 0, kMaxCoordinate);
        return QRectF(left, top, width, height);
    }

    // Bands, memos and pictures share one set of names. ReportTemplate::findObject returns the
    // first match, so a second object of the same name could not be reached through it.
    void unique(const QString& name)
    {
        if (name.isEmpty())
            fail(QStringLiteral("пустое имя"));
        if (m_names.contains(name))
            fail(QStringLiteral("имя %1 повторяется").arg(name));
        m_names.insert(name);
    }

    PageSetup readPage()
    {
        allowOnly({"paper", "paperCode", "width", "height", "orientation", "left", "top", "right", "bottom",
                   "passes", "printer", "printToDefault"});
        PageSetup p;
        p.paper = has("paper") ? text("paper") : p.paper;
        // The conversion to int drops any fraction, so 9.7 becomes 9.
        p.paperCode = int(number("paperCode", 0, 1000, false, p.paperCode));
        // In points and for the upright sheet, even when the page is landscape; sizeUnits does the
        // turning. The margins below are in layout units.
        p.sizePoints = QSizeF(number("width", 10, 10000), number("height", 10, 10000));
        const QString orientation = has("orientation") ? text("orientation") : QStringLiteral("portrait");
        if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
            fail(QStringLiteral("ориентация \"%1\": ожидалось portrait или landscape").arg(orientation));
        p.landscape = orientation == QLatin1String("landscape");
        p.margins = QMarginsF(number("left", 0, kMaxCoordinate), number("top", 0, kMaxCoordinate),
                              number("right", 0, kMaxCoordinate), number("bottom", 0, kMaxCoordinate));
        p.passes = int(number("passes", 1, 9, false, p.passes));
        p.printerName = text("printer");
        p.printToDefault = flag("printToDefault", false);
        // Must follow the orientation, which decides the height. For 595 by 842 points, top and
        // bottom margins of 800 units together fit the upright page, 1122.7 high, but not the
        // turned one, 793.3 high.
        const QSizeF size = p.sizeUnits();
        if (p.margins.left() + p.margins.right() >= size.width() ||
            p.margins.top() + p.margins.bottom() >= size.height())
            fail(QStringLiteral("поля не оставляют места на странице"));
        noChildren();
        return p;
    }

    // Reads the band's own attributes first, then its objects in document order, which is the
    // order they keep in the list.
    Band readBand()
    {
        allowOnly({"name", "kind", "top", "height", "dataset", "newPageAfter"});
        Band b;
        b.name = required("name");
        unique(b.name);
        const QString kind = required("kind");
        if (kind == QLatin1String("reportTitle"))
            b.kind = BandKind::ReportTitle;
        else if (kind == QLatin1String("masterData"))
            b.kind = BandKind::MasterData;
        else if (kind == QLatin1String("pageFooter"))
            b.kind = BandKind::PageFooter;
        else
            fail(QStringLiteral("неизвестный вид полосы \"%1\"").arg(kind));
        b.top = number("top", -kMaxCoordinate, kMaxCoordinate);
        b.height = number("height", 0, kMaxCoordinate);
        b.dataset = text("dataset");
        // Only a data band must name a dataset; for the other kinds the attribute may be missing.
        if (b.kind == BandKind::MasterData && b.dataset.isEmpty())
            fail(QStringLiteral("у полосы данных %1 не указан набор данных").arg(b.name));
        b.newPageAfter = flag("newPageAfter", false);
        while (nextElement()) {
            // Counted before the object is read, so number 10001 is refused without being parsed.
            if (++m_objects > kMaxObjects)
                fail(QStringLiteral("слишком много объектов"));
            if (m_xml.name() == QLatin1String("memo"))
                b.objects.append(readMemo());
            else if (m_xml.name() == QLatin1String("picture"))
                b.objects.append(readPicture());
            else
                fail(QStringLiteral("неизвестный объект <%1>").arg(m_xml.name()));
        }
        return b;
    }

    // Edges add up, so "top left" sets two, and "all" sets the four at once. Without the attribute
    // there are none, yet width and colour are still read and checked.
    void readFrame(ReportObject& o)
    {
        if (has("frame")) {
            for (const QString& edge : text("frame").split(u' ', Qt::SkipEmptyParts)) {
                if (edge == QLatin1String("top"))
                    o.frame.edges |= Qt::TopEdge;
                else if (edge == QLatin1String("bottom"))
                    o.frame.edges |= Qt::BottomEdge;
                else if (edge == QLatin1String("left"))
                    o.frame.edges |= Qt::LeftEdge;
                else if (edge == QLatin1String("right"))
                    o.frame.edges |= Qt::RightEdge;
                else if (edge == QLatin1String("all"))
                    o.frame.edges = Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge;
                else
                    fail(QStringLiteral("неизвестная сторона рамки \"%1\"").arg(edge));
            }
        }
        o.frame.width = number("frameWidth", 0, 100, false, 1);
        o.frame.color = colour("frameColor", Qt::black);
    }

    // Each axis starts at left or top, and the last word for an axis wins: "right vcenter" gives
    // right and centred vertically, while "right center" ends centred both ways.
    Qt::Alignment alignment()
    {
        Qt::Alignment h = Qt::AlignLeft;
        Qt::Alignment v = Qt::AlignTop;
        for (const QString& word : text("align").split(u' ', Qt::SkipEmptyParts)) {
            if (word == QLatin1String("left"))
                h = Qt::AlignLeft;
            else if (word == QLatin1String("right"))
                h = Qt::AlignRight;
            else if (word == QLatin1String("hcenter"))
                h = Qt::AlignHCenter;
            else if (word == QLatin1String("top"))
                v = Qt::AlignTop;
            else if (word == QLatin1String("bottom"))
                v = Qt::AlignBottom;
            else if (word == QLatin1String("vcenter"))
                v = Qt::AlignVCenter;
            else if (word == QLatin1String("center")) {
                h = Qt::AlignHCenter;
                v = Qt::AlignVCenter;
            } else
                fail(QStringLiteral("неизвестное выравнивание \"%1\"").arg(word));
        }
        return h | v;
    }

    ReportObject readMemo()
    {
        allowOnly({"name",       "left",        "top",       "width",  "height",
                   "fill",       "oddLineFill", "font",      "size",   "color",
                   "bold",       "italic",      "underline", "align",  "frame",
                   "frameWidth", "frameColor",  "text",      "format", "decimalSeparator",
                   "wordWrap",   "stretch"});
        ReportObject o;
        o.kind = ObjectKind::Memo;
        o.name = required("name");
        unique(o.name);
        o.box = box();
        // An invalid colour means no fill, so a missing attribute differs from white.
        o.fill = colour("fill", QColor());
        o.oddLineFill = colour("oddLineFill", QColor());
        // A missing font keeps the default family of FontSpec, but one that is present and blank
        // is an error.
        if (has("font")) {
            o.font.family = text("font").trimmed();
            if (o.font.family.isEmpty())
                fail(QStringLiteral("пустое имя шрифта"));
        }
        o.font.pointSize = number("size", 1, 500, false, o.font.pointSize);
        o.font.color = colour("color", Qt::black);
        o.font.bold = flag("bold", false);
        o.font.italic = flag("italic", false);
        o.font.underline = flag("underline", false);
        o.alignment = alignment();
        readFrame(o);
        o.text = text("text");
        o.numberFormat = text("format");
        // Checked here so that a bad pattern is reported with its place in the template.
        if (!o.numberFormat.isEmpty() && !isNumberPattern(o.numberFormat))
            fail(QStringLiteral("неизвестный формат числа \"%1\"").arg(o.numberFormat));
        if (has("decimalSeparator")) {
            const QString s = text("decimalSeparator");
            // An empty value fails as well; leaving the attribute out keeps the comma.
            if (s.size() != 1)
                fail(QStringLiteral("разделитель дробной части должен быть одним знаком"));
            o.decimalSeparator = s[0];
        }
        o.wordWrap = flag("wordWrap", true);
        o.stretch = flag("stretch", true);
        noChildren();
        return o;
    }

    // Reads only the place and frame of the picture; the image itself is not in the template and
    // stays null here.
    ReportObject readPicture()
    {
        allowOnly(
            {"name", "left", "top", "width", "height", "keepAspect", "frame", "frameWidth", "frameColor"});
        ReportObject o;
        o.kind = ObjectKind::Picture;
        o.name = required("name");
        unique(o.name);
        o.box = box();
        o.keepAspect = flag("keepAspect", false);
        // ReportObject starts with stretch on, which is meant for text boxes, so it is switched
        // off.
        o.stretch = false;
        readFrame(o);
        noChildren();
        return o;
    }

    QXmlStreamReader m_xml;
    qsizetype m_bytes;
    // Names seen so far in the whole template; unique checks and fills it.
    QSet<QString> m_names;
    int m_objects = 0;
};

} // namespace

// Each call makes a new Reader, so names and object count start empty and nothing carries over
// from an earlier template.
ReportTemplate readTemplate(const QByteArray& xml)
{
    return Reader(xml).read();
}

} // namespace zetra::report
