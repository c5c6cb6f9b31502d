#pragma once

#include <QRect>
#include <QString>

class IniFile;

// A window's placement in a section of the settings file: the main window's in "MainForm", the other
// windows' in sections of their own (PlacementKeeper). Top, left, height and width are those of the
// client area: Qt places a client area exactly whether or not the window manager
// has framed the window yet, while a frame's corner is known only after that, so restoring one and
// saving the other moves the window by the frame at every start.

// The four values as stored, which need not make a rectangle (a left near the largest integer).
struct StoredPlacement
{
    qint32 top;
    qint32 left;
    qint32 height;
    qint32 width;
};

// No desktop reaches this far from its origin in any direction (X11 keeps window coordinates and sizes
// in 16 bits, and the Windows virtual screen is no larger), so a stored value beyond it cannot come from
// a window the operator placed: it is a damaged or hand-edited file.
constexpr qint32 kFarthestPlacement = 32767;

// A missing key or one that is not an integer gives the design's value.
StoredPlacement readPlacement(const IniFile& ini);
// The same for a window of its own section: a missing key or one that is not an integer gives the
// value of `defaults`.
StoredPlacement readPlacement(const IniFile& ini, const QString& section, const StoredPlacement& defaults);
// Written as "Top", "Left", "Height" and "Width", in this order, in one write of the file.
void writePlacement(IniFile& ini, const QRect& clientArea);
void writePlacement(IniFile& ini, const QString& section, const QRect& clientArea);

// The stored placement moved and cut down until it lies within `available`. A size that is not
// positive is replaced by `fallback`'s, one below `minimum` is raised to it; neither grows past
// `available`.
QRect fitOnScreen(const StoredPlacement& wanted, const QRect& available, const QSize& fallback,
                  const QSize& minimum = QSize());

// The stored values no screen layout could have given, as "Key=value" texts joined by ", ": a size
// below `minimum` (a window of nothing but its status bar, or none at all), a place or a size
// beyond kFarthestPlacement. Empty when every value is sane; a window left on a monitor that has since
// gone is not counted, it is just brought back.
QString placementProblems(const StoredPlacement& stored, const QSize& minimum);
