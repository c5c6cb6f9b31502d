#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QObject;

// A file dialog as the program asks for it.
struct FileDialogSpec
{
    QString title;
    QString defaultSuffix; // without the dot: "torq", "csv"
    // Qt filter strings, the first one selected: "Torque Log File (*.torq)", "All files (*)".
    QStringList filters;
    QString directory; // initial folder; empty: the dialog's own choice
    QString fileName;  // proposed name
    bool confirmOverwrite = true;
};

// A long piece of work the operator watches and may stop.
class Progress
{
public:
    virtual ~Progress() = default;
    // So much of the total is done; false once the operator has asked to stop.
    virtual bool advance(qint64 done) = 0;
};

// Everything the program asks or tells the operator in a modal box. The program uses the Qt dialog
// implementation; tests use a scripted double that records what was shown and answers from a script,
// so no test blocks on a modal box.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // Modal boxes with an OK button and the matching icon.
    virtual void error(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void information(const QString& text) = 0;

    // The chosen path, or an empty text when the operator cancels.
    virtual QString askSaveFileName(const FileDialogSpec& request) = 0;
    virtual QString askOpenFileName(const FileDialogSpec& request) = 0;
    // An input box; false when the operator cancels.
    virtual bool askText(const QString& caption, const QString& prompt, QString& text) = 0;
    // A question answered by one of `answers` (the buttons, in order; the first is the default): the
    // index of the chosen one, or -1 when the operator closes the box without choosing.
    virtual int askChoice(const QString& text, const QStringList& answers) = 0;
    // A progress box for work of `total` steps, shown only once the work lasts longer than a moment,
    // with a button that stops it. Events are handled while it is up, so the measurement goes on. By
    // default nothing is shown and nothing stops.
    virtual std::unique_ptr<Progress> startProgress(const QString& text, qint64 total);

    // The prompts of one window: every box they show belongs to `window` (a widget), so it comes up over
    // that window and never brings another window up over it. They must not outlive these prompts. By
    // default the same boxes as these.
    virtual std::unique_ptr<Prompts> forWindow(QObject* window);
};
