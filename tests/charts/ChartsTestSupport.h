#pragma once

#include "station/core/JournalModel.h"
#include "station/core/JournalRows.h"
#include "tests/support/LocaleScope.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QRandomGenerator>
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

// A shift's journal: torques scattered about 25 Nm, every fortieth one outside the band 22..28, written
// in `locale`'s number format.
inline JournalRows scatteredJournal(int count, const QLocale& locale = QLocale::c())
{
    QRandomGenerator random(7);
    JournalRows rows;
    for (int i = 1; i <= count; ++i) {
        double v = 25 + random.bounded(2.0) - 1;
        if (i % 40 == 0)
            v += i % 80 ? 4 : -4;
        rows.append({QString::number(i), locale.toString(v, 'f', 2)});
    }
    return rows;
}

// The figures the station's journal model computes for these rows, which the chart and its report are
// handed.
inline Capability journalFigures(const JournalRows& rows, double lo, double hi)
{
    JournalModel journal;
    for (const JournalRow& row : rows)
        journal.append(row.value);
    return journal.capability(lo, hi);
}

inline QLocale commaLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

inline QLocale pointLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}
