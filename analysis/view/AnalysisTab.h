#pragma once

#include "analysis/CapabilityAnalysis.h"
#include "station/core/AnalysisSource.h"

#include <QWidget>
#include <functional>

class AnalysisPlots;
class Clock;
class Prompts;
class QLabel;
class QPushButton;
class QTableWidget;

// The "Анализ" tab: the capability analysis of a column of values against its tolerance band, as
// figures, warnings, the normality verdict, the histogram and the individuals and moving-range chart,
// and its PDF page.
//
// It asks its source for the values only when it is on display: a change while hidden only marks the
// analysis stale, showing it analyses once, and changes while shown are gathered into one analysis
// after the events that caused them (a journal loaded row by row is analysed once).
class AnalysisTab : public QWidget
{
    Q_OBJECT

public:
    using Source = std::function<AnalysisSource()>;

    AnalysisTab(Prompts& prompts, Clock& clock, QWidget* parent = nullptr);
    ~AnalysisTab() override;

    // Where the values come from; called on the tab's own thread, never while hidden.
    void setSource(Source source);
    // The source changed.
    void markStale();
    bool isStale() const { return m_stale; }
    // Analyses made since the tab was built; a test sees by it that a hidden tab did no work.
    int analysesMade() const { return m_analyses; }
    const CapabilityAnalysis& analysis() const { return m_analysis; }

    // "Сохранить анализ в PDF": asks for the file name and writes the page.
    void saveClick();

    QLabel* lbSource;
    QLabel* lbWarnings;
    QTableWidget* grFigures;
    // Which deviation Cp, Cpk and Pp, Ppk are computed with, once for the whole grid.
    QLabel* lbIndexNames;
    QLabel* lbNormality;
    QPushButton* bbSavePdf;
    AnalysisPlots* pbPlots;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showAnalysis(const AnalysisSource& source);

    Prompts& m_prompts;
    Clock& m_clock;
    Source m_source;
    CapabilityAnalysis m_analysis;
    QString m_title;
    QString m_valueTitle;
    QString m_note;
    bool m_stale = true;
    bool m_queued = false;
    int m_analyses = 0;
};
