/*
 * Turns a stated colour into a QColor, by unpacking its bytes or by asking the palette's Active
 * group, so losing window focus does not change it.
 */
#include "common/Colors.h"

#include <QGuiApplication>

QColor toQColor(TColor c, const QPalette& palette)
{
    // The low byte is red: 0x000080 gives (128, 0, 0).
    if (!isSystemColor(c))
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    switch (c) {
    case clWindowText:
        return palette.color(QPalette::Active, QPalette::WindowText);
    case clBtnFace:
        return palette.color(QPalette::Active, QPalette::Button);
    case clBtnShadow:
        return palette.color(QPalette::Active, QPalette::Dark);
    case clBtnHighlight:
        return palette.color(QPalette::Active, QPalette::Light);
    case cl3DLight:
        return palette.color(QPalette::Active, QPalette::Midlight);
    // An unlisted system index falls back to the window background.
    default:
        return palette.color(QPalette::Active, QPalette::Window);
    }
}

QColor toQColor(TColor c)
{
    return toQColor(c, QGuiApplication::palette());
}
