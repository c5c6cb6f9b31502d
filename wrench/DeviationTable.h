#pragma once

#include "wrench/ToolClass.h"

#include <QList>
#include <QString>
#include <optional>

namespace wrench {

// The widest permissible deviation, in percent, a table or the engineer may give: the standard's are
// 4 to 6 %, a plant's own method may be wider, but a figure far past them passes any tool and a
// certificate issued on it certifies nothing.
inline constexpr double kMaxPermissiblePercent = 30;

// The permissible deviation of a tool by type, class and the top of its range: the standard's figures
// by default, editable by the plant. Kept as a small CSV text (';' between fields, '.' decimals, '#'
// lines are comments); the built-in one names where its figures come from.
class DeviationTable
{
public:
    struct Row
    {
        ToolType type = ToolType::Setting;
        // The classes the row covers, e.g. "ABCG".
        QString classes;
        // The row holds for tools whose range tops out above `aboveNm` and at most at `upToNm` (N·m;
        // 0 and a huge number leave a side open).
        double aboveNm = 0;
        double upToNm = 0;
        double percent = 0;
    };

    // The standard's figures, from the program's resources.
    static DeviationTable builtIn();
    // Parses the text; throws ConversionError naming `where` and the line of the first fault.
    static DeviationTable parse(const QByteArray& text, const QString& where);
    // Reads a file; throws InOutError when it cannot be read, ConversionError as parse() does.
    static DeviationTable read(const QString& fileName);
    QByteArray text() const;
    // Written whole beside the old file and renamed over it; throws InOutError.
    void write(const QString& fileName) const;

    // The first row that covers the tool, its range maximum given in N·m; none when no row does.
    std::optional<double> permissible(ToolType type, char letter, double rangeMaxNm) const;

    QList<Row> rows;
    // The comment lines at the top, kept through an edit (the source of the figures).
    QStringList comments;
};

} // namespace wrench
