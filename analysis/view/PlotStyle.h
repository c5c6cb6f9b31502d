#pragma once

#include <QColor>
#include <QFont>

// The colours and fonts the analysis' plots share, so the tab and the PDF page read alike.
namespace plotStyle {

inline QFont font(double pixels, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(qMax(1, qRound(pixels)));
    f.setBold(bold);
    return f;
}

inline const QColor kBars{176, 196, 222};
inline const QColor kBarEdge{70, 100, 140};
inline const QColor kCurve{0, 0, 160};
inline const QColor kLimit{200, 0, 0};
inline const QColor kMean{0, 128, 0};
inline const QColor kLine{0, 70, 140};
inline const QColor kBeyond{220, 0, 0};
inline const QColor kRun{255, 140, 0};
inline const QColor kInk{40, 40, 40};

} // namespace plotStyle
