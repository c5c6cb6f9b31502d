#pragma once

#include <QString>
#include <QStringList>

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
};
