#pragma once

#include <QObject>

// The figures and warnings as the tab and the report show them, under a comma and a full-stop locale.
class TestAnalysisText : public QObject
{
    Q_OBJECT

private slots:
    void labels();
    void figureTexts_data();
    void figureTexts();
    void undefinedFigures_data();
    void undefinedFigures();
    void warnings_data();
    void warnings();
    void histogramNote_data();
    void histogramNote();
    void normalityText_data();
    void normalityText();
};
