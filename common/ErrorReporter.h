#pragma once

#include "common/Errors.h"
#include "common/Prompts.h"

#include <QObject>
#include <QStringList>
#include <exception>
#include <utility>

// Shows the errors of timer handlers without letting a box run inside the handler's work. A modal box
// runs an event loop of its own, in which every timer fires again: a handler that showed its error
// before returning could be entered again half done, and a repeating error would stack box on box.
// Here an error ends the handler, the box comes after it has returned, one box at a time, and an error
// that is already on screen or waiting is not queued a second time. An error of the operator's own
// action is shown at once, and a timer's copy of it is not shown again while that box is up.
class ErrorReporter : public QObject
{
    Q_OBJECT

public:
    explicit ErrorReporter(Prompts& prompts, QObject* parent = nullptr);

    // Runs a handler; an error it does not catch ends it and is reported.
    template <class F> void run(F&& handler)
    {
        try {
            std::forward<F>(handler)();
        } catch (const std::exception& e) {
            report(errorText(e));
        }
    }

    // Runs a handler of the operator's own action: its error is shown at once, as the operator expects
    // after a click, unless the same text is already on screen.
    template <class F> void runNow(F&& handler)
    {
        try {
            std::forward<F>(handler)();
        } catch (const std::exception& e) {
            showNow(errorText(e));
        }
    }

    // Queues the error box; dropped when the same text is on screen or waiting.
    void report(const QString& text);
    // Shows the error box now, on top of any other; a waiting copy of the same text is dropped.
    void showNow(const QString& text);

    // The text on screen, empty while no box is up; the texts waiting.
    const QString& showing() const { return m_showing; }
    const QStringList& waiting() const { return m_waiting; }

private:
    void scheduleWaiting();
    void showWaiting();

    Prompts& m_prompts;
    QString m_showing;
    QStringList m_waiting;
    bool m_scheduled = false;
};
