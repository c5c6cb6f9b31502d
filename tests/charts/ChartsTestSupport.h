#pragma once

#include "tests/support/LocaleScope.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QtEndian>
#include <cstring>
#include <vector>

// The station's track stream for these samples: 32-bit little-endian floats, one after another.
inline QByteArray trackBytes(const QList<float>& samples)
{
    QByteArray bytes;
    for (const float v : samples) {
        quint32 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char le[4];
        qToLittleEndian(bits, le);
        bytes.append(le, 4);
    }
    return bytes;
}

inline QList<float> toList(const std::vector<float>& values)
{
    return QList<float>(values.begin(), values.end());
}

inline QLocale commaLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

inline QLocale pointLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}
