#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

// A colour as the design states it: either an RGB value written blue-green-red (0x0000FF is red),
// or a reference to a system colour that is resolved against the palette when drawing.
// System references have the top bit set and carry their index in the low byte.
using TColor = quint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor kSystemColorFlag = 0x80000000u;
constexpr TColor clWindowText = kSystemColorFlag | 0x08;
constexpr TColor clBtnFace = kSystemColorFlag | 0x0F;
constexpr TColor clBtnShadow = kSystemColorFlag | 0x10;
constexpr TColor clBtnHighlight = kSystemColorFlag | 0x14;
constexpr TColor cl3DLight = kSystemColorFlag | 0x16;

constexpr bool isSystemColor(TColor c)
{
    return (c & kSystemColorFlag) != 0;
}

// Builds the blue-green-red value of an RGB triple.
constexpr TColor rgbToColor(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}

// Resolves a colour for drawing; system references come from the given palette.
QColor toQColor(TColor c, const QPalette& palette);
// Same, against the application's palette.
QColor toQColor(TColor c);
