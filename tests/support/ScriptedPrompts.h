#pragma once

#include "common/Prompts.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

// Records every box the code under test would have shown, instead of showing it, and answers file
// dialogs and input boxes from a script (an empty answer, or none left, is a cancel).
class ScriptedPrompts : public Prompts
{
public:
    struct Shown
    {
        QString kind; // "error", "warning", "information", "save", "open" or "text"
        QString text; // the message, or the dialog's title / caption
    };

    // A real error box runs an event loop of its own until the operator answers; `whileErrorShown` runs
    // in its place, so a test can let timers fire while the box is up.
    void error(const QString& text) override
    {
        shown.append({QStringLiteral("error"), text});
        ++m_errorDepth;
        maxErrorDepth = qMax(maxErrorDepth, m_errorDepth);
        if (whileErrorShown)
            whileErrorShown(text);
        --m_errorDepth;
    }
    void warning(const QString& text) override { shown.append({QStringLiteral("warning"), text}); }
    void information(const QString& text) override { shown.append({QStringLiteral("information"), text}); }

    QString askSaveFileName(const FileDialogSpec& request) override
    {
        shown.append({QStringLiteral("save"), request.title});
        lastFileDialog = request;
        return next();
    }
    QString askOpenFileName(const FileDialogSpec& request) override
    {
        shown.append({QStringLiteral("open"), request.title});
        lastFileDialog = request;
        return next();
    }
    bool askText(const QString& caption, const QString& prompt, QString& text) override
    {
        shown.append({QStringLiteral("text"), caption});
        lastPrompt = prompt;
        if (answers.isEmpty() || answers.front().isNull()) {
            if (!answers.isEmpty())
                answers.removeFirst();
            return false;
        }
        text = answers.takeFirst();
        return true;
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
    int m_errorDepth = 0;
    QString next() { return answers.isEmpty() ? QString() : answers.takeFirst(); }
};
