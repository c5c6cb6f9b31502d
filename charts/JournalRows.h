#pragma once

#include <QList>
#include <QString>

// One row of the measurement journal: its sequence number and its torque, both as the texts the grid
// shows (the torque in the display unit and the user's number format).
struct JournalRow
{
    QString key;
    QString value;

    friend bool operator==(const JournalRow&, const JournalRow&) = default;
};

using JournalRows = QList<JournalRow>;
