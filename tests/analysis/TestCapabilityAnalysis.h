#pragma once

#include <QObject>

// Every figure of the analysis against numpy, scipy and statsmodels on the same rows (reference.py),
// and the overall Cp and Cpk against the station's own journal.
class TestCapabilityAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void againstReference_data();
    void againstReference();
    void overallAsStation_data();
    void overallAsStation();
    void noCapabilityAsStation_data();
    void noCapabilityAsStation();
    void rowsWithoutNumbers();
};
