#include "wrench/Certificate.h"

#include "common/Errors.h"
#include "common/Identifiers.h"
#include "common/NumberText.h"
#include "wrench/ToolClass.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace wrench {

namespace {

const QColor kInk(30, 30, 30);
const QColor kMuted(110, 110, 110);
const QColor kRule(150, 150, 150);
const QColor kHeaderFill(230, 230, 230);
const QColor kPass(0, 110, 40);
const QColor kFail(190, 0, 0);

// A Debian font with Cyrillic, so every text is real text in the PDF and reads back.
QFont font(double points, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A certificate is a Russian document: a comma separates the decimals whatever the user's format.
QString comma(QString text)
{
    return text.replace(decimalSeparator(), u',');
}

QString torqueText(double value)
{
    return comma(formatFixed(value, 2));
}

// Two decimals, or as many more as it takes for the shown number to agree with the verdict: 4.004 %
// against ±4 % must not read "4,00 … не соответствует".
QString deviationText(const WrenchReading& r)
{
    for (int decimals = 2; decimals < 9; ++decimals) {
        const QString text = formatFixed(r.deviation, decimals);
        if ((std::abs(parseReal(text)) <= r.permissible) == r.passed)
            return comma(text);
    }
    return comma(formatFixed(r.deviation, 9));
}

QString verdictText(bool passed)
{
    return passed ? QStringLiteral("соответствует") : QStringLiteral("не соответствует");
}

QString unitText(const WrenchCheckRecord& c)
{
    return c.unitNm ? QStringLiteral("Нм") : QStringLiteral("кгсм");
}

QString toolClassText(const WrenchCheckRecord& c)
{
    const QString letter = c.toolClass.trimmed();
    if (letter.size() == 1 && (c.toolType == QLatin1String("I") || c.toolType == QLatin1String("II")))
        if (const ToolClass* tc = findToolClass(typeFromCode(c.toolType), char(letter[0].toLatin1())))
            return classText(*tc);
    return QStringLiteral("Тип %1, класс %2")
        .arg(visibleIdentifier(c.toolType), visibleIdentifier(c.toolClass));
}

QString orDash(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("—") : text.trimmed();
}

struct PointResult
{
    int point = 0;
    double target = 0;
    bool passed = true;
};

// Each point's result from its judged readings; superseded ones no longer count.
QList<PointResult> pointResults(const WrenchCheckRecord& c)
{
    QList<PointResult> out;
    for (const WrenchReading& r : c.readings) {
        auto it =
            std::find_if(out.begin(), out.end(), [&](const PointResult& p) { return p.point == r.point; });
        if (it == out.end()) {
            out << PointResult{r.point, r.target, true};
            it = out.end() - 1;
        }
        if (!r.superseded)
            it->passed = it->passed && r.passed;
    }
    std::sort(out.begin(), out.end(),
              [](const PointResult& a, const PointResult& b) { return a.point < b.point; });
    return out;
}

// Lays the page out top to bottom. Run once to measure and once to draw, so a long list of readings
// or long reasons shrink the whole page rather than spill onto a second one.
class PageWriter
{
public:
    PageWriter(QPainter& p, const WrenchCheckRecord& c, double dpi, double width, bool draw)
        : m_p(p), m_c(c), m_dpi(dpi), m_width(width), m_draw(draw)
    {}

    double run()
    {
        header();
        section(QStringLiteral("Инструмент"));
        field(QStringLiteral("Тип и класс"), toolClassText(m_c));
        field(QStringLiteral("Заводской номер"), orDash(visibleIdentifier(m_c.toolSerial)));
        field(QStringLiteral("Модель"), orDash(visibleIdentifier(m_c.toolModel)));
        field(QStringLiteral("Диапазон"),
              QStringLiteral("от %1 до %2 %3")
                  .arg(torqueText(m_c.rangeMin), torqueText(m_c.rangeMax), unitText(m_c)));
        field(QStringLiteral("Направление"), m_c.direction == 1 ? QStringLiteral("против часовой стрелки")
                                                                : QStringLiteral("по часовой стрелке"));
        section(QStringLiteral("Эталон"));
        field(QStringLiteral("Датчик"), QStringLiteral("заводской номер %1, номинал %2 Нм")
                                            .arg(orDash(visibleIdentifier(m_c.sensorSerial)))
                                            .arg(m_c.sensorNominal));
        if (!m_c.stationName.trimmed().isEmpty() || !m_c.stationHost.trimmed().isEmpty())
            field(QStringLiteral("Рабочее место"), stationText());
        section(QStringLiteral("Проверка"));
        field(QStringLiteral("Дата и время проверки"),
              orDash(m_c.moment.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
        field(QStringLiteral("Оператор"), orDash(visibleIdentifier(m_c.operatorName)));
        field(QStringLiteral("Допускаемое отклонение"),
              m_c.readings.isEmpty()
                  ? QStringLiteral("—")
                  : QStringLiteral("±%1 %").arg(comma(formatGeneral(m_c.readings[0].permissible, 6))));
        section(QStringLiteral("Результаты измерений"));
        readings();
        section(QStringLiteral("Результат по точкам"));
        points();
        conclusion();
        signatures();
        return m_y;
    }

private:
    double mm(double v) const { return v * m_dpi / 25.4; }

    // Draws (when drawing) wrapped text in a box `w` wide at (x, m_y); returns its height. Lines break
    // between words, and inside a word only where it is wider than the box: a long serial number is
    // shown whole, never cut at the page's edge.
    double text(double x, double w, const QString& s, Qt::Alignment align = Qt::AlignLeft)
    {
        QTextOption option(align | Qt::AlignTop);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const QRectF used = m_p.boundingRect(QRectF(x, m_y, w, 1e6), s, option);
        if (m_draw)
            m_p.drawText(QRectF(x, m_y, w, used.height()), s, option);
        return used.height();
    }

    void rule(double weight = 0)
    {
        if (m_draw) {
            m_p.setPen(QPen(kRule, weight));
            m_p.drawLine(QPointF(0, m_y), QPointF(m_width, m_y));
        }
    }

    QString stationText() const
    {
        const QString name = visibleIdentifier(m_c.stationName.trimmed());
        const QString host = visibleIdentifier(m_c.stationHost.trimmed());
        if (name.isEmpty())
            return host;
        return host.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, host);
    }

    void header()
    {
        m_p.setPen(kInk);
        m_p.setFont(font(15, true));
        m_y += text(0, m_width, QStringLiteral("Сертификат проверки динамометрического инструмента"),
                    Qt::AlignHCenter);
        m_p.setFont(font(10));
        m_y += text(0, m_width, QStringLiteral("по ISO 6789-2:2017"), Qt::AlignHCenter);
        if (!m_c.id.isNull()) {
            m_p.setFont(font(8));
            m_p.setPen(kMuted);
            m_y += text(0, m_width, QStringLiteral("№ %1").arg(m_c.id.toString(QUuid::WithoutBraces)),
                        Qt::AlignHCenter);
        }
        m_y += mm(2);
        rule(mm(0.4));
        m_y += mm(1);
    }

    void section(const QString& title)
    {
        m_y += mm(3);
        m_p.setPen(kInk);
        m_p.setFont(font(11, true));
        m_y += text(0, m_width, title);
        m_y += mm(0.8);
    }

    void field(const QString& label, const QString& value)
    {
        const double labelWidth = mm(52);
        m_p.setFont(font(9.5));
        m_p.setPen(kMuted);
        const double a = text(0, labelWidth - mm(2), label + u':');
        m_p.setPen(kInk);
        const double b = text(labelWidth, m_width - labelWidth, value);
        m_y += std::max(a, b) + mm(0.6);
    }

    void readings()
    {
        // Column widths in millimetres; the result takes the rest of the line.
        const QList<double> widths = {12, 22, 24, 30, 25};
        QList<double> left{0};
        for (double w : widths)
            left << left.last() + mm(w);
        const auto columnWidth = [&](int i) {
            return (i + 1 < left.size() ? left[i + 1] : m_width) - left[i];
        };
        const double pad = mm(1.2);
        const QStringList titles = {QStringLiteral("Точка"),
                                    QStringLiteral("Измерение"),
                                    QStringLiteral("Номинал, %1").arg(unitText(m_c)),
                                    QStringLiteral("Показание эталона, %1").arg(unitText(m_c)),
                                    QStringLiteral("Отклонение, %"),
                                    QStringLiteral("Результат")};

        const auto row = [&](const QStringList& cells, const QColor& ink, const QColor& resultInk,
                             bool heading) {
            m_p.setFont(font(9, heading));
            double height = 0;
            for (int i = 0; i < cells.size(); ++i) {
                const QRectF box(left[i] + pad, m_y + pad, columnWidth(i) - 2 * pad, 1e6);
                height = std::max(height,
                                  m_p.boundingRect(box, Qt::AlignTop | Qt::TextWordWrap, cells[i]).height());
            }
            height += 2 * pad;
            if (m_draw) {
                if (heading)
                    m_p.fillRect(QRectF(0, m_y, m_width, height), kHeaderFill);
                for (int i = 0; i < cells.size(); ++i) {
                    // Counts centred, values right-aligned a little off the next column, the result left.
                    const bool result = i == cells.size() - 1;
                    const bool value = !heading && i >= 2 && !result;
                    const int align = result ? Qt::AlignLeft : value ? Qt::AlignRight : Qt::AlignHCenter;
                    m_p.setPen(result ? resultInk : ink);
                    const double inner = columnWidth(i) - 2 * pad - (value ? mm(2) : 0);
                    m_p.drawText(QRectF(left[i] + pad, m_y + pad, inner, height - 2 * pad),
                                 align | Qt::AlignTop | Qt::TextWordWrap, cells[i]);
                }
                m_p.setPen(QPen(kRule, 0));
                m_p.drawLine(QPointF(0, m_y + height), QPointF(m_width, m_y + height));
            }
            m_y += height;
        };

        rule();
        row(titles, kInk, kInk, true);
        // Each place's readings together, in the order taken: the superseded one, then the one that
        // replaced it.
        QList<WrenchReading> sorted = m_c.readings;
        std::stable_sort(sorted.begin(), sorted.end(), [](const WrenchReading& a, const WrenchReading& b) {
            return a.point != b.point ? a.point < b.point : a.reading < b.reading;
        });
        for (const WrenchReading& r : sorted) {
            const QStringList cells = {QString::number(r.point + 1),
                                       QString::number(r.reading + 1),
                                       torqueText(r.target),
                                       torqueText(r.value),
                                       deviationText(r),
                                       r.superseded ? QStringLiteral("повторено: %1").arg(r.reason)
                                                    : verdictText(r.passed)};
            const QColor ink = r.superseded ? kMuted : kInk;
            row(cells, ink, r.superseded ? kMuted : r.passed ? kInk : kFail, false);
        }
    }

    void points()
    {
        m_p.setFont(font(9.5));
        for (const PointResult& p : pointResults(m_c)) {
            m_p.setPen(p.passed ? kInk : kFail);
            m_y += text(0, m_width,
                        QStringLiteral("Точка %1 (%2 %3): %4")
                            .arg(p.point + 1)
                            .arg(torqueText(p.target), unitText(m_c), verdictText(p.passed)));
            m_y += mm(0.4);
        }
    }

    void conclusion()
    {
        m_y += mm(4);
        m_p.setPen(kInk);
        m_p.setFont(font(11));
        m_y += text(0, m_width, QStringLiteral("Заключение:"));
        m_p.setPen(m_c.passed ? kPass : kFail);
        m_p.setFont(font(26, true));
        m_y += text(0, m_width, m_c.passed ? QStringLiteral("ГОДЕН") : QStringLiteral("НЕ ГОДЕН"));
        // A tool found unfit is not used until it is adjusted and checked again: no due date for it.
        if (m_c.passed && (m_c.due.isValid() || m_c.dueCycles > 0)) {
            QStringList when;
            if (m_c.due.isValid())
                when << QStringLiteral("до %1").arg(
                    m_c.due.toLocalTime().toString(QStringLiteral("dd.MM.yyyy")));
            if (m_c.dueCycles > 0)
                when << QStringLiteral("%1 циклов").arg(m_c.dueCycles);
            m_y += mm(1);
            m_p.setPen(kInk);
            m_p.setFont(font(10.5));
            m_y += text(0, m_width,
                        QStringLiteral("Следующая проверка: %1").arg(when.join(QStringLiteral(" или "))));
        }
    }

    void signatures()
    {
        m_y += mm(12);
        m_p.setPen(kInk);
        m_p.setFont(font(10.5));
        m_y += text(0, m_width, QStringLiteral("Поверитель ____________________ / ____________________"));
        m_y += mm(6);
        m_y += text(0, m_width, QStringLiteral("Дата ____________________"));
    }

    QPainter& m_p;
    const WrenchCheckRecord& m_c;
    double m_dpi;
    double m_width;
    bool m_draw;
    double m_y = 0;
};

} // namespace

QByteArray certificatePdf(const WrenchCheckRecord& check)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Сертификат проверки динамометрического инструмента %1")
                            .arg(visibleIdentifier(check.toolSerial)));
        writer.setCreator(QStringLiteral("ЗЕТРА - Контроль нагрузки"));
        writer.setResolution(300);
        paintCertificate(check, writer);
    }
    return bytes;
}

void paintCertificate(const WrenchCheckRecord& check, QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&device))
        throw InOutError(QStringLiteral("Не удалось начать вывод сертификата на устройство"));
    p.setRenderHint(QPainter::Antialiasing);
    const double dpi = device.logicalDpiY();
    const double width = device.width();
    const double height = device.height();
    const double needed = PageWriter(p, check, dpi, width, false).run();
    // Shrunk as a whole when it would not fit, so the certificate stays one page.
    const double scale = needed > height ? height / needed : 1.0;
    p.scale(scale, scale);
    PageWriter(p, check, dpi, width / scale, true).run();
    p.end();
}

QString certificateFileName(const WrenchCheckRecord& check)
{
    // At most as many characters as a serial number may have and twice as many bytes, so that the whole
    // name stays far below the 255 bytes a file system gives a name, whatever the letters.
    constexpr qsizetype kMaxSerialBytes = 2 * kIdentifierMaxLength;
    QString serial;
    qsizetype bytes = 0;
    int characters = 0;
    bool cut = false;
    for (const char32_t c : visibleIdentifier(check.toolSerial).toUcs4()) {
        // Hidden and reordering characters are dropped: what the name seems to say is what it says.
        if (c == QChar::ReplacementCharacter)
            continue;
        const QString piece = c <= 0xFFFF && QStringView(u"/\\:*?\"<>|").contains(QChar(char16_t(c)))
                                  ? QStringLiteral("_")
                                  : QString::fromUcs4(&c, 1);
        const qsizetype size = piece.toUtf8().size();
        if (characters == kIdentifierMaxLength || bytes + size > kMaxSerialBytes) {
            cut = true;
            break;
        }
        serial += piece;
        bytes += size;
        ++characters;
    }
    if (cut)
        serial += u'…';
    return QStringLiteral("Сертификат %1 %2.pdf")
        .arg(serial, check.moment.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace wrench
