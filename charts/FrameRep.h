#pragma once

#include "charts/JournalPlot.h"
#include "charts/report/PageModel.h"
#include "charts/report/Report.h"
#include "common/Prompts.h"
#include "station/core/Capability.h"
#include "station/core/JournalRows.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QChartView;
class QLineSeries;
class QMenu;
class QValueAxis;

// The journal chart: one point per journal row at x = 1..n, joined by a dark-green line, each with a
// diamond marker in green (inside the band, limits included) or red, and its value as a label; three
// half-transparent horizontal lines at the lower limit, the upper limit and the middle of the band,
// which always stay in view. It keeps the journal's capability figures as the journal model computed
// them, for the report; it computes none of its own, so the report never tells another Cp than the
// station's panel. Its context menu saves the chart as a bitmap file or copies it.
class TFrmRep : public QFrame
{
    Q_OBJECT

public:
    explicit TFrmRep(Prompts& prompts, QWidget* parent = nullptr);

    // Redraws points and lines; an empty journal changes nothing. A value that does not parse throws
    // ConversionError and leaves the chart drawn up to that row. The figures stay as they were handed.
    void PDrawJournal(const JournalRows& rows, double lo, double hi);
    // The journal's figures (JournalModel::capability) into Sum, Mean, Sigma, Cp and Cpk.
    void setCapability(const Capability& figures);
    // Removes the points and hides the lines.
    void PClearGraph();
    // The (hidden) value axis keeps the unit's title.
    void setValueAxisTitle(const QString& title);
    QValueAxis* valueAxis() const { return m_valueAxis; }
    QValueAxis* pointAxis() const { return m_pointAxis; }

    // The chart as it is drawn now, at its current size.
    QPixmap picture() const;

    // What is drawn, for whoever needs to read it back (the report, tests).
    int pointCount() const;
    QList<QColor> pointColors() const;
    QStringList labelTexts() const;
    // The value labels as the chart paints them at its present size; crowded ones give way (see
    // JournalPlot), and a point's value is always its diamond's tooltip.
    QList<JournalLabel> placedLabels() const;
    // Positions of the lower, upper and middle lines; empty while they are hidden.
    QList<double> linePositions() const;
    // The points the line is stroked through on the screen, in the chart's coordinates.
    QList<QPointF> linePoints() const;

    QChartView* Chart;
    // Every point, and the line's pen. It is not one of the chart's series: m_plot draws it.
    QLineSeries* serMain;
    QLineSeries* serLimL;
    QLineSeries* serLimH;
    QLineSeries* serGold;
    QMenu* pmRep;
    QAction* miSaveToFile;
    QAction* miSaveToClipboard;
    FileDialogSpec spdRep;

    double Sum = 0;
    double Mean = 0;
    double Sigma = 0;
    double Cp = -1;
    double Cpk = -1;

    // The journal report of the rows and their figures (JournalModel::capability). Asks first when the
    // report would be very long (ReportPageLimit). Redraws the chart (a value that does not parse throws
    // ConversionError before the report is shown), takes the figures, keeps the inputs, puts the chart's
    // picture into the template's "Diag" and prepares the report; a report that cannot be prepared shows
    // "Ошибка при подготовке отчета" and nothing else. `nominal` is the station's NominalEdizm.
    void PShowReport(const JournalRows& rows, const Capability& figures, const QString& title, double lo,
                     double hi, float nominal, const QDateTime& date, bool edizmNm);
    // Answers the report's variables; leaves the value invalid for a name that is not the report's.
    void RepGetValue(const QString& ParName, QVariant& ParValue);

    // The report component with its stored template (read from kJournalReportTemplate at creation),
    // and its dataset of journal rows, record r being row r.
    std::unique_ptr<zetra::report::Report> Rep;
    zetra::report::ReportDataset UDS;
    static const QString kJournalReportTemplate;

    // The report's inputs, kept after a report until the next one. Journal is a copy (shared, not
    // deep) of the rows handed over, so it never refers to rows the station has since dropped.
    QString Title;
    double Norm = 0;
    JournalRows Journal;
    double LimL = 0;
    double LimH = 0;
    QDateTime RepDate;
    QString EdzmText;

    // A report of more pages than this (estimated from the rows a page holds) asks first, before anything
    // is drawn or prepared: thousands of pages take minutes and gigabytes. The operator may have the
    // first page alone (the chart and the figures, no list of rows), all of them, or none.
    qint64 ReportPageLimit = 200;

    // Shows a prepared report: the preview window, modal. Tests put their own function here.
    std::function<void(const zetra::report::PreparedReport&)> showPreview;

    // The chart for the report's picture box of `boxSize` layout units (1/96 inch): laid out at that
    // size, so it has the box's proportions and is not distorted when the report stretches it over the
    // box, and drawn at three pixels to the unit, sharp on paper. The chart on the screen keeps its own
    // size and layout.
    QImage reportPicture(const QSize& boxSize) const;

public slots:
    void miSaveToFileClick();
    void miSaveToClipboardClick();

private:
    void addPoint(double x, double y, bool outOfBand);
    // Points, marks, labels and band lines go; the statistics stay.
    void removePoints();
    void hideLines();
    void updateRanges();
    // The rows the report lists: every one, or none when the operator wants only the first page of a
    // report of very many pages; nothing at all when the operator answers neither.
    std::optional<int> reportedRows(int rows);

    Prompts& m_prompts;
    QValueAxis* m_valueAxis;
    QValueAxis* m_pointAxis;
    // The line, the diamonds and the labels.
    JournalPlot* m_plot;
    double m_lines[3] = {0, 0, 0};
    bool m_linesShown = false;
    // The rows the points stand for.
    JournalRows m_drawn;
};
