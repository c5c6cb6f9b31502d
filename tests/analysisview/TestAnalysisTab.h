#pragma once

#include <QObject>

// The "Анализ" tab: what it shows of a journal, that a hidden tab does no work, that a shown one follows
// a new row, the station's third tab, and the PDF page read back as text.
class TestAnalysisTab : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void namesStatedOnce();
    void valuesBeyondDoubles_data();
    void valuesBeyondDoubles();
    void analysesOnlyWhileShown();
    void stationTab();
    void pdf_data();
    void pdf();
};
