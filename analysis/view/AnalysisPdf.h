#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct CapabilityAnalysis;

// The analysis on one A4 portrait page, for a quality engineer to sign: the heading, the source and
// the moment, the figures, the warnings and the normality verdict, the histogram and the individuals
// and moving-range chart, drawn by the same painters as the tab.
struct AnalysisPage
{
    QString source;     // what was analysed: "Журнал измерений", a loaded journal's title
    QString valueTitle; // "Момент, Нм"
    QDateTime made;
    // Said with the warnings; empty for none.
    QString note;

    static QString heading() { return QStringLiteral("Анализ воспроизводимости процесса"); }
};

// The PDF file's bytes, made with Qt's own PDF writer.
QByteArray analysisPdf(const CapabilityAnalysis& analysis, const AnalysisPage& page);

// Writes the PDF whole (a temporary file renamed into place); throws InOutError naming the file.
void saveAnalysisPdf(const QString& fileName, const CapabilityAnalysis& analysis, const AnalysisPage& page);
