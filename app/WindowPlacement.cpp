/*
 * Reads, writes, checks and fits window placements kept as four integers in the settings file.
 * Reading passes the stored numbers on unjudged; placementProblems names the impossible ones for a
 * report, and fitOnScreen turns any set into a rectangle for the given screen area. The two work
 * independently, so a reported placement can still be fitted.
 */
#include "app/WindowPlacement.h"

#include "common/IniFile.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace {

const QString kSection = QStringLiteral("MainForm");
constexpr qint32 kTop = 150;
constexpr qint32 kLeft = 150;
constexpr qint32 kHeight = 570;
constexpr qint32 kWidth = 1024;

// One direction: the length cut to the room, the start moved into it. In 64 bits, so that a start
// near the largest integer plus its length does not wrap round.
std::pair<int, int> fit(qint64 start, qint64 length, qint64 fallback, qint64 minimum, qint64 roomStart,
                        qint64 room)
{
    // Replaced before the minimum is applied, so a fallback that is too small is raised as well.
    if (length <= 0)
        length = fallback;
    // The room is applied after the minimum and wins over it: length 200, minimum 400 and room 300
    // give 300.
    length = std::max<qint64>(std::min(std::max(length, minimum), room), 0);
    // A length within the room keeps the upper bound from falling below the lower one. Start 1800
    // with length 1024 in a room of 1920 from 0 moves to 896.
    start = std::clamp(start, roomStart, roomStart + room - length);
    return {int(start), int(length)};
}

} // namespace

StoredPlacement readPlacement(const IniFile& ini)
{
    return readPlacement(ini, kSection, StoredPlacement{kTop, kLeft, kHeight, kWidth});
}

StoredPlacement readPlacement(const IniFile& ini, const QString& section, const StoredPlacement& defaults)
{
    StoredPlacement p{};
    p.top = ini.readInteger(section, QStringLiteral("Top"), defaults.top);
    p.left = ini.readInteger(section, QStringLiteral("Left"), defaults.left);
    p.height = ini.readInteger(section, QStringLiteral("Height"), defaults.height);
    p.width = ini.readInteger(section, QStringLiteral("Width"), defaults.width);
    return p;
}

void writePlacement(IniFile& ini, const QRect& clientArea)
{
    writePlacement(ini, kSection, clientArea);
}

void writePlacement(IniFile& ini, const QString& section, const QRect& clientArea)
{
    // Gathers the four values so that commit writes the file once.
    IniFile::Batch batch(ini);
    ini.writeInteger(section, QStringLiteral("Top"), clientArea.y());
    ini.writeInteger(section, QStringLiteral("Left"), clientArea.x());
    ini.writeInteger(section, QStringLiteral("Height"), clientArea.height());
    ini.writeInteger(section, QStringLiteral("Width"), clientArea.width());
    batch.commit();
}

QRect fitOnScreen(const StoredPlacement& wanted, const QRect& available, const QSize& fallback,
                  const QSize& minimum)
{
    const auto [x, width] =
        fit(wanted.left, wanted.width, fallback.width(), minimum.width(), available.x(), available.width());
    const auto [y, height] = fit(wanted.top, wanted.height, fallback.height(), minimum.height(),
                                 available.y(), available.height());
    return QRect(x, y, width, height);
}

QString placementProblems(const StoredPlacement& stored, const QSize& minimum)
{
    // Both limits themselves pass: 32767 is accepted, 32768 is reported. Comparing both ends
    // avoids negating the smallest integer, which would overflow.
    const auto far = [](qint32 v) { return v < -kFarthestPlacement || v > kFarthestPlacement; };
    QStringList problems;
    const auto check = [&](const char* key, qint32 value, bool wrong) {
        if (wrong)
            problems << QStringLiteral("%1=%2").arg(QLatin1String(key)).arg(value);
    };
    check("Top", stored.top, far(stored.top));
    check("Left", stored.left, far(stored.left));
    // Sizes also have a lower limit, while a negative top or left is normal for a monitor left of
    // or above the origin.
    check("Height", stored.height, stored.height < minimum.height() || far(stored.height));
    check("Width", stored.width, stored.width < minimum.width() || far(stored.width));
    return problems.join(QStringLiteral(", "));
}
