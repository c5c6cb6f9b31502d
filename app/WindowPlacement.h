#pragma once

#include <QRect>

class IniFile;

// The main window's placement in section "MainForm" of the settings file. Top, left, height and width
// are those of the client area: Qt places a client area exactly whether or not the window manager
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

// A missing key or one that is not an integer gives the design's value.
StoredPlacement readPlacement(const IniFile& ini);
// Written as "Top", "Left", "Height" and "Width", in this order.
void writePlacement(IniFile& ini, const QRect& clientArea);

// The stored placement moved and cut down until it lies within `available`. A size that is not
// positive is replaced by `fallback`'s first.
QRect fitOnScreen(const StoredPlacement& wanted, const QRect& available, const QSize& fallback);
