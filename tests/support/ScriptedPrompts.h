#pragma once

#include "common/Prompts.h"

#include <QList>
#include <QScopeGuard>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

// Records every box the code under test would have shown, instead of showing it, and answers file
// dialogs and input boxes from a script (an empty answer, or none left, is a cancel).
class ScriptedPrompts : public Prompts
{
public:
    struct Shown
    {
        QString kind; // "error", "warning", "information", "save", "open", "text" or "choice"
        QString text; // the message, or the dialog's title / caption
        // The window the box belongs to (forWindow()); null for the program's main prompts.
        const QObject* window = nullptr;
    };

    // A real error box runs an event loop of its own until the operator answers; `whileErrorShown` runs
    // in its place, so a test can let timers fire while the box is up.
    void error(const QString& text) override
    {
        record(QStringLiteral("error"), text);
        ++m_errorDepth;
        maxErrorDepth = qMax(maxErrorDepth, m_errorDepth);
        if (whileErrorShown)
            whileErrorShown(text);
        --m_errorDepth;
    }
    void warning(const QString& text) override { record(QStringLiteral("warning"), text); }
    void information(const QString& text) override { record(QStringLiteral("information"), text); }

    QString askSaveFileName(const FileDialogSpec& request) override
    {
        record(QStringLiteral("save"), request.title);
        lastFileDialog = request;
        return next();
    }
    QString askOpenFileName(const FileDialogSpec& request) override
    {
        record(QStringLiteral("open"), request.title);
        lastFileDialog = request;
        return next();
    }
    bool askText(const QString& caption, const QString& prompt, QString& text) override
    {
        record(QStringLiteral("text"), caption);
        lastPrompt = prompt;
        if (answers.isEmpty() || answers.front().isNull()) {
            if (!answers.isEmpty())
                answers.removeFirst();
            return false;
        }
        text = answers.takeFirst();
        return true;
    }

    // Answered from `choices` (none left: the box is closed without a choice, -1).
    int askChoice(const QString& text, const QStringList& offered) override
    {
        record(QStringLiteral("choice"), text);
        lastChoices = offered;
        return choices.isEmpty() ? -1 : choices.takeFirst();
    }

    // Records the window each box belongs to; the answers come from the same script.
    std::unique_ptr<Prompts> forWindow(QObject* window) override
    {
        struct OfWindow final : Prompts
        {
            ScriptedPrompts& to;
            const QObject* window;
            OfWindow(ScriptedPrompts& t, const QObject* w) : to(t), window(w) {}
            // While the returned guard lives, boxes are recorded as this window's. (A local class may
            // have no member template, so each box sets the window itself.)
            auto asWindow()
            {
                const QObject* before = std::exchange(to.m_window, window);
                return qScopeGuard([this, before] { to.m_window = before; });
            }
            void error(const QString& t) override
            {
                const auto guard = asWindow();
                to.error(t);
            }
            void warning(const QString& t) override
            {
                const auto guard = asWindow();
                to.warning(t);
            }
            void information(const QString& t) override
            {
                const auto guard = asWindow();
                to.information(t);
            }
            QString askSaveFileName(const FileDialogSpec& r) override
            {
                const auto guard = asWindow();
                return to.askSaveFileName(r);
            }
            QString askOpenFileName(const FileDialogSpec& r) override
            {
                const auto guard = asWindow();
                return to.askOpenFileName(r);
            }
            bool askText(const QString& c, const QString& p, QString& t) override
            {
                const auto guard = asWindow();
                return to.askText(c, p, t);
            }
            int askChoice(const QString& t, const QStringList& a) override
            {
                const auto guard = asWindow();
                return to.askChoice(t, a);
            }
            std::unique_ptr<Progress> startProgress(const QString& t, qint64 n) override
            {
                return to.startProgress(t, n);
            }
        };
        return std::make_unique<OfWindow>(*this, window);
    }

    // Records the work's steps; stops it when `stopProgressAt` is reached.
    std::unique_ptr<Progress> startProgress(const QString& text, qint64 total) override
    {
        progressText = text;
        progressTotal = total;
        progressSteps.clear();
        struct Scripted final : Progress
        {
            ScriptedPrompts& prompts;
            explicit Scripted(ScriptedPrompts& p) : prompts(p) {}
            bool advance(qint64 done) override
            {
                prompts.progressSteps.append(done);
                return prompts.stopProgressAt < 0 || done < prompts.stopProgressAt;
            }
        };
        return std::make_unique<Scripted>(*this);
    }

    // Only the texts of message boxes, in order.
    QStringList texts() const
    {
        QStringList out;
        for (const auto& s : shown)
            if (s.kind == QLatin1String("error") || s.kind == QLatin1String("warning") ||
                s.kind == QLatin1String("information"))
                out << s.text;
        return out;
    }

    QList<Shown> shown;
    // Answers for the next dialogs, in order. A null QString() cancels an input box; an empty
    // text cancels a file dialog.
    QStringList answers;
    FileDialogSpec lastFileDialog;
    QString lastPrompt;
    // Answers for the next choice boxes, in order: the index of the answer chosen, or -1 to close.
    QList<int> choices;
    QStringList lastChoices;
    std::function<void(const QString&)> whileErrorShown;
    // The steps the last progress box was given, its total, and the step at which the operator stops
    // the work (-1: never).
    QString progressText;
    QList<qint64> progressSteps;
    qint64 progressTotal = 0;
    qint64 stopProgressAt = -1;
    // The most error boxes that were up at once.
    int maxErrorDepth = 0;

private:
    void record(const QString& kind, const QString& text) { shown.append({kind, text, m_window}); }

    int m_errorDepth = 0;
    const QObject* m_window = nullptr;
    QString next() { return answers.isEmpty() ? QString() : answers.takeFirst(); }
};
