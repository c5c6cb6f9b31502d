#include "charts/FrameRep.h"

#include "charts/JournalPlot.h"
#include "charts/PictureMenu.h"
#include "charts/report/ReportErrors.h"
#include "charts/report/ReportPreview.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "station/core/JournalBands.h"

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <vector>

namespace {

const QColor kLineColor(26, 91, 37);     // dark green
const QColor kInside(0x00, 0x80, 0x00);  // green
const QColor kOutside(0xFF, 0x00, 0x00); // red
const QColor kBandLine(0, 0, 0, 128);    // black at half transparency

// The automatic range: widened by 2 % of its span on each side, or by 1 when it has no span.
std::pair<double, double> widened(double lo, double hi)
{
    if (hi - lo == 0)
        return {lo - 1, hi + 1};
    const double margin = (hi - lo) * 0.02;
    return {lo - margin, hi + margin};
}

QLineSeries* bandLine(QChart* chart, const char* name, Qt::PenStyle style, int width)
{
    auto* s = new QLineSeries(chart);
    s->setObjectName(QLatin1String(name));
    QPen pen(kBandLine, width, style);
    s->setPen(pen);
    s->setVisible(false);
    chart->addSeries(s);
    return s;
}

} // namespace

TFrmRep::TFrmRep(Prompts& prompts, QWidget* parent)
    : QFrame(parent), m_prompts(prompts), m_valueAxis(new QValueAxis(this)), m_pointAxis(new QValueAxis(this))
{
    setObjectName(QStringLiteral("FrmRep"));

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    // Room beside the plot for the value labels of the first and the last point.
    chart->setMargins(QMargins(36, 8, 36, 8));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setPlotAreaBackgroundVisible(true);
    chart->setPlotAreaBackgroundPen(QPen(Qt::black, 1));
    chart->setPlotAreaBackgroundBrush(Qt::white);

    serLimL = bandLine(chart, "serLimL", Qt::DotLine, 4);
    serLimH = bandLine(chart, "serLimH", Qt::DotLine, 4);
    serGold = bandLine(chart, "serGold", Qt::SolidLine, 1);

    // The points and the line's pen; drawn by m_plot, not by the chart (see JournalPlot).
    serMain = new QLineSeries(this);
    serMain->setObjectName(QStringLiteral("serMain"));
    serMain->setPen(QPen(kLineColor, 2));

    // The value axis is hidden entirely but keeps the unit's title; the point axis shows only its line.
    m_valueAxis->setTitleText(QStringLiteral("Момент, Нм"));
    m_valueAxis->setVisible(false);
    chart->addAxis(m_valueAxis, Qt::AlignLeft);
    m_pointAxis->setGridLineVisible(false);
    m_pointAxis->setMinorGridLineVisible(false);
    m_pointAxis->setLabelsVisible(false);
    chart->addAxis(m_pointAxis, Qt::AlignBottom);
    for (QLineSeries* s : {serLimL, serLimH, serGold}) {
        s->attachAxis(m_pointAxis);
        s->attachAxis(m_valueAxis);
    }
    // Over the band lines, as a series added after them would be.
    m_plot = new JournalPlot(chart, serMain, m_pointAxis, m_valueAxis);
    m_plot->setZValue(9);

    Chart = new QChartView(chart, this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setRenderHint(QPainter::Antialiasing);
    Chart->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Chart);

    const PictureMenu menu = addPictureMenu(
        this, Chart, m_prompts, QStringLiteral("pmRep"), QStringLiteral("Сохранить график в bmp-файл"),
        QStringLiteral("Сохранить график в карман"), [this] { miSaveToFileClick(); },
        [this] { miSaveToClipboardClick(); });
    pmRep = menu.menu;
    miSaveToFile = menu.saveToFile;
    miSaveToClipboard = menu.saveToClipboard;
    spdRep = pictureSaveDialog();

    // The labels stay within the chart, the diamonds within the plot: both move the item's bounds.
    connect(chart, &QChart::plotAreaChanged, this, [this] { m_plot->refresh(); });
    connect(chart, &QGraphicsWidget::geometryChanged, this, [this] { m_plot->refresh(); });
    updateRanges();

    Rep = std::make_unique<zetra::report::Report>();
    QFile stored(kJournalReportTemplate);
    if (stored.open(QIODevice::ReadOnly))
        Rep->ReportXML = stored.readAll(); // missing, it fails at the first report, which says so
    else
        qCWarning(lcApp) << "report template" << kJournalReportTemplate << "not found";
    Rep->addDataset(QStringLiteral("UDS"), &UDS);
    Rep->OnGetValue = [this](const QString& name, QVariant& value) { RepGetValue(name, value); };
    showPreview = [this](const zetra::report::PreparedReport& prepared) {
        zetra::report::ReportPreview preview(prepared, m_prompts, window());
        preview.exec();
    };
}

void TFrmRep::setValueAxisTitle(const QString& title)
{
    m_valueAxis->setTitleText(title);
}

void TFrmRep::addPoint(double x, double y, bool outOfBand)
{
    serMain->append(x, y);
    m_plot->append(outOfBand ? kOutside : kInside, formatGeneral(y, 9), outOfBand);
}

void TFrmRep::removePoints()
{
    serMain->clear();
    m_plot->clear();
    m_drawn.clear();
    hideLines();
}

void TFrmRep::hideLines()
{
    m_linesShown = false;
    for (QLineSeries* s : {serLimL, serLimH, serGold})
        s->setVisible(false);
}

void TFrmRep::PDrawJournal(const JournalRows& rows, double lo, double hi)
{
    if (rows.isEmpty())
        return;
    const int n = int(rows.size());

    // After a fixation the journal is the one drawn plus a row, against the same limits: draw only the
    // new point. The picture is that of a full redraw; a long shift's journal would otherwise be
    // redrawn whole at every tightening.
    const bool oneRowAdded = m_linesShown && lo == m_lines[0] && hi == m_lines[1] &&
                             m_drawn.size() == n - 1 &&
                             std::equal(m_drawn.cbegin(), m_drawn.cend(), rows.cbegin());
    if (oneRowAdded) {
        const double v = parseReal(rows.last().value);
        addPoint(n, v, !rows.last().inBand(v, lo, hi));
        m_drawn = rows;
        updateRanges();
        return;
    }
    // Delete-last: the same journal less its last row.
    const bool oneRowRemoved = m_linesShown && lo == m_lines[0] && hi == m_lines[1] &&
                               m_drawn.size() == n + 1 &&
                               std::equal(rows.cbegin(), rows.cend(), m_drawn.cbegin());
    if (oneRowRemoved) {
        serMain->removePoints(n, 1);
        m_plot->removeLast();
        m_drawn = rows;
        updateRanges();
        return;
    }

    removePoints();

    m_lines[0] = lo;
    m_lines[1] = hi;
    m_lines[2] = (hi + lo) * 0.5;
    m_linesShown = true;

    // The points go to the series at once: one by one, every addition is announced to the chart.
    QList<QPointF> points;
    points.reserve(n);
    int drawn = 0;
    try {
        for (; drawn < n; ++drawn) {
            const double v = parseReal(rows[drawn].value);
            const bool outOfBand = !rows[drawn].inBand(v, lo, hi);
            points.append(QPointF(drawn + 1, v));
            m_plot->append(outOfBand ? kOutside : kInside, formatGeneral(v, 9), outOfBand);
        }
    } catch (...) {
        // Drawn up to the row that failed.
        serMain->replace(points);
        m_drawn = rows.mid(0, drawn);
        updateRanges();
        throw;
    }
    serMain->replace(points);
    m_drawn = rows;
    updateRanges();
}

void TFrmRep::setCapability(const Capability& figures)
{
    Sum = figures.Sum;
    Mean = figures.Mean;
    Sigma = figures.Sigma;
    Cp = figures.Cp;
    Cpk = figures.Cpk;
}

void TFrmRep::PClearGraph()
{
    removePoints();
    Sum = 0;
    Mean = 0;
    updateRanges();
}

void TFrmRep::updateRanges()
{
    const int n = serMain->count();
    double xlo = 0, xhi = 1, ylo = 0, yhi = 1;
    if (n > 0 || m_linesShown) {
        std::vector<double> ys;
        for (const QPointF& p : serMain->points())
            ys.push_back(p.y());
        if (m_linesShown)
            ys.insert(ys.end(), std::begin(m_lines), std::end(m_lines));
        const auto [mn, mx] = std::minmax_element(ys.begin(), ys.end());
        std::tie(ylo, yhi) = widened(*mn, *mx);
        if (n > 0)
            std::tie(xlo, xhi) = widened(1, n);
    }
    m_pointAxis->setRange(xlo, xhi);
    m_valueAxis->setRange(ylo, yhi);

    // The band lines span the whole plot.
    QLineSeries* lines[3] = {serLimL, serLimH, serGold};
    for (int i = 0; i < 3; ++i) {
        lines[i]->replace(QList<QPointF>{{xlo, m_lines[i]}, {xhi, m_lines[i]}});
        lines[i]->setVisible(m_linesShown);
    }
    m_plot->refresh();
}

QPixmap TFrmRep::picture() const
{
    return Chart->grab();
}

int TFrmRep::pointCount() const
{
    return serMain->count();
}

QList<QColor> TFrmRep::pointColors() const
{
    return m_plot->colors();
}

QStringList TFrmRep::labelTexts() const
{
    return m_plot->labels();
}

QList<JournalLabel> TFrmRep::placedLabels() const
{
    return m_plot->placedLabels();
}

QList<QPointF> TFrmRep::linePoints() const
{
    return m_plot->linePoints(Chart->devicePixelRatioF());
}

QList<double> TFrmRep::linePositions() const
{
    if (!m_linesShown)
        return {};
    return {m_lines[0], m_lines[1], m_lines[2]};
}

void TFrmRep::miSaveToFileClick()
{
    savePictureFile(m_prompts, spdRep, [this] { return picture(); });
}

void TFrmRep::miSaveToClipboardClick()
{
    copyPictureToClipboard(picture());
}

// ---- The journal report ----

const QString TFrmRep::kJournalReportTemplate = QStringLiteral(":/report/journal_report.xml");

namespace {

// The user's time separator, from the locale's time format ("HH:mm" gives ':').
QString timeSeparator()
{
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    qsizetype i = format.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    if (i >= 0) {
        while (i < format.size() && (format[i] == u'h' || format[i] == u'H'))
            ++i;
        if (i < format.size() && !format[i].isLetterOrNumber() && format[i] != u'\'' && format[i] != u' ')
            return QString(format[i]);
    }
    return QStringLiteral(":");
}

} // namespace

std::optional<int> TFrmRep::reportedRows(int rows)
{
    qint64 pages = 0;
    try {
        Rep->loadTemplate();
        UDS.recordCount = rows;
        pages = Rep->estimatedPages();
    } catch (const zetra::report::ReportError&) {
        return rows; // said where the report is prepared, as always
    }
    if (pages <= ReportPageLimit)
        return rows;
    const QLocale locale;
    // The first page, the harmless answer, is the default.
    const int answer = m_prompts.askChoice(
        QStringLiteral("Отчёт по всему журналу (строк: %1) займёт около %2 стр. Его подготовка займёт "
                       "много времени и памяти, а окно просмотра не даст работать с программой до его "
                       "закрытия.\n\nПодготовить только первую страницу: график и показатели, без "
                       "списка измерений?")
            .arg(locale.toString(rows), locale.toString(pages)),
        {QStringLiteral("Только первая страница"),
         QStringLiteral("Все страницы (%1)").arg(locale.toString(pages))});
    if (answer == 0)
        return 0;
    if (answer == 1)
        return rows;
    return std::nullopt;
}

void TFrmRep::PShowReport(const JournalRows& rows, const Capability& figures, const QString& title, double lo,
                          double hi, float nominal, const QDateTime& date, bool edizmNm)
{
    const std::optional<int> listed = reportedRows(int(rows.size()));
    if (!listed)
        return;
    PDrawJournal(rows, lo, hi);
    setCapability(figures);

    Title = title;
    Norm = double(nominal);
    Journal = rows;
    LimL = lo;
    LimH = hi;
    RepDate = date;
    EdzmText = edizmNm ? QStringLiteral("Нм") : QStringLiteral("кгсм");

    UDS.recordCount = *listed;
    UDS.recNo = 0;

    zetra::report::PreparedReport prepared;
    try {
        Rep->loadTemplate();
        zetra::report::ReportObject* diag = Rep->findObject(QStringLiteral("Diag"));
        if (!diag || diag->kind != zetra::report::ObjectKind::Picture)
            throw zetra::report::ReportError(QStringLiteral("В шаблоне отчета нет рисунка Diag"));
        diag->picture = reportPicture(diag->box.size().toSize());
        prepared = Rep->prepare();
    } catch (const zetra::report::ReportError& e) {
        qCWarning(lcApp) << "report not prepared:" << e.text();
        m_prompts.error(QStringLiteral("Ошибка при подготовке отчета"));
        return;
    }
    prepared.name = Title.isEmpty() ? QStringLiteral("Отчет") : QStringLiteral("Отчет ") + Title;
    showPreview(prepared);
}

void TFrmRep::RepGetValue(const QString& ParName, QVariant& ParValue)
{
    const int r = UDS.recNo;
    const bool haveRow = r >= 0 && r < Journal.size();
    if (ParName == QLatin1String("MY_TITLE"))
        ParValue = Title;
    else if (ParName == QLatin1String("MY_DATE"))
        ParValue = RepDate.toString(QStringLiteral("dd-MM-yyyy"));
    else if (ParName == QLatin1String("MY_TIME"))
        ParValue = RepDate.toString(QStringLiteral("hh'%1'mm'%1'ss").arg(timeSeparator()));
    else if (ParName == QLatin1String("MY_NORM"))
        ParValue = roundTo(Norm, 2);
    else if (ParName == QLatin1String("MY_CP"))
        ParValue = Cp;
    else if (ParName == QLatin1String("MY_CPK"))
        ParValue = Cpk;
    else if (ParName == QLatin1String("MY_KOLV"))
        ParValue = int(Journal.size());
    else if (ParName == QLatin1String("MY_LIML"))
        ParValue = LimL;
    else if (ParName == QLatin1String("MY_LIMH"))
        ParValue = LimH;
    else if (ParName == QLatin1String("MY_EDZM"))
        ParValue = EdzmText;
    else if (ParName == QLatin1String("RNUM") && haveRow)
        ParValue = Journal[r].key;
    else if (ParName == QLatin1String("RVAL") && haveRow)
        ParValue = Journal[r].value;
    else if (ParName == QLatin1String("RTXT") && haveRow) {
        const JournalRow& row = Journal[r];
        const double v = parseReal(row.value);
        QString verdict = row.inBand(v, LimL, LimH) ? QStringLiteral("OK") : QStringLiteral("вне допуска");
        // A row of another batch says which band judged it, so the list never contradicts the limits above.
        if (row.hasBand() && (row.lo != LimL || row.hi != LimH))
            verdict += QStringLiteral(" (%1 – %2)").arg(formatGeneral(row.lo), formatGeneral(row.hi));
        ParValue = verdict;
    } else if (ParName == QLatin1String("MY_NOTE")) {
        // Empty for a journal of one batch, so its page is as it always was.
        ParValue = QString();
        if (!otherBandRuns(Journal, LimL, LimH).isEmpty())
            ParValue = QStringLiteral("Строки других партий оценены по своим границам (указаны в списке); "
                                      "Cp и Cpk — по всем строкам и текущим границам");
    }
}

QImage TFrmRep::reportPicture(const QSize& boxSize) const
{
    // Whatever size the chart has on the screen (or none, hidden on another tab page), it is laid out at
    // the box's size for the moment of drawing its scene, then given back its own geometry. At the
    // box's size its labels keep the size they have on the screen, relative to the page.
    constexpr int kPixelsPerUnit = 3; // 288 per inch
    QChart* chart = Chart->chart();
    const QRectF own = chart->geometry();
    const QSize size = boxSize.expandedTo(QSize(1, 1));
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    chart->layout()->activate();
    QImage picture(size * kPixelsPerUnit, QImage::Format_RGB32);
    picture.setDevicePixelRatio(kPixelsPerUnit);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        chart->scene()->render(&painter, QRectF(QPointF(0, 0), size), chart->geometry());
    }
    chart->setGeometry(own);
    chart->layout()->activate();
    // A plain bitmap for the report, which stretches it over the box.
    picture.setDevicePixelRatio(1);
    return picture;
}
