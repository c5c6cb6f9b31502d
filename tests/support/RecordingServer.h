#pragma once

#include "station/export/Automation.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

// One late-bound call as a recording server saw it.
struct RecordedCall
{
    QString object; // the path of the object: "App1", "App1.WorkBooks(1).WorkSheets(1)"
    DispatchKind kind = DispatchKind::Get;
    QString member;
    QVariantList args;
    QVariant value; // Put only

    // One line with the argument types: `App1.WorkBooks(1).WorkSheets(1) put Cells(i32&:9, i32&:1) =
    // str:"1"`. Types: i8, i16, i32, i64, i32& (by reference), bool, f64, str.
    QString toString() const;
};

// A test double for the automation server: every object it hands out accepts any get, put or call,
// records it in order, and gives back a further object named after the path that reached it. Nothing
// is shown anywhere.
class RecordingServer : public AutomationServer
{
public:
    RecordingServer();
    ~RecordingServer() override;

    bool isRegistered(const QString& progId) const override;
    std::unique_ptr<AutomationObject> create(const QString& progId) override;
    void handlerFinished() override;

    // What isRegistered answers for "Excel.Application" (other identifiers are never registered).
    bool registered = true;
    // create() throws AutomationError.
    bool failCreate = false;
    // From now on, a call for which `fail` answers true is recorded and then throws AutomationError.
    void setFailWhen(std::function<bool(const RecordedCall&)> fail);

    QList<RecordedCall> calls() const;
    QStringList callLines() const;
    // Application objects created so far.
    int created() const;
    // Objects handed out and not yet released.
    int alive() const;
    int finishedCount() const { return m_finished; }

private:
    struct Journal;
    class Object;
    std::shared_ptr<Journal> m_journal;
    int m_finished = 0;
};
