#pragma once

#include "common/IniFile.h"
#include "gauge/AnalogMeter.h"
#include "station/FrameTst.h"
#include "tests/support/RecordingServer.h"
#include "tests/support/SimRig.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <memory>

// Fires a running timer now, as its expiry would (a single-shot one stops first): the tests time
// nothing on the wall clock. False when the timer was not running.
inline bool fireTimer(QTimer* timer)
{
    if (!timer || !timer->isActive())
        return false;
    QTimerEvent expiry(timer->timerId());
    QCoreApplication::sendEvent(timer, &expiry);
    return true;
}

// A station on the simulated bus, set up as the main window does it, with its settings file in a
// temporary folder. `start()` hands over a sensor as a successful connection would.
struct StationFixture : SimRig
{
    std::unique_ptr<TFrmTst> st;
    RecordingServer* spreadsheet = nullptr; // owned by the station

    explicit StationFixture(const QByteArray& iniText = {})
    {
        if (!iniText.isNull()) {
            QFile f(iniPath());
            f.open(QIODevice::WriteOnly);
            f.write(iniText);
        }
        auto server = std::make_unique<RecordingServer>();
        spreadsheet = server.get();
        st = std::make_unique<TFrmTst>(dm(), prompts, nullptr, std::move(server));
        st->PInit();
        st->PStop();
    }

    void start(qint32 nominal = 50, qint32 decPoint = 2)
    {
        bridge.addDevice("12", sensor);
        dm().OpenDevice(0);
        st->PStart(nominal, decPoint);
    }

    // Streams the sensor and polls as the station's timer would.
    void leaveDialogMode()
    {
        for (int i = 0; i < 3; ++i)
            dm().Send(CMD_DIALOG_MODE, 1);
    }

    void append(const QString& value) { st->station().journal().append(value); }
    QString header(int column) const
    {
        return st->vlEditor->model()->headerData(column, Qt::Horizontal).toString();
    }

    // Writes the changed settings a moment after the change.
    QTimer* settingsSave() const { return st->findChild<QTimer*>(QStringLiteral("settingsSaveTimer")); }

    QString cur() const { return st->lbValueCur->text(); }
    QString max() const { return st->lbValueMax->text(); }
    QColor curColor() const { return st->lbValueCur->palette().color(QPalette::WindowText); }
};
