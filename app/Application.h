#pragma once

#include <QApplication>

class Prompts;

// The application object. An error that escapes an event handler is shown in the standard error box
// with its text, and the program carries on.
class ZetraApplication : public QApplication
{
    Q_OBJECT

public:
    ZetraApplication(int& argc, char** argv);

    // Until set, escaped errors are only logged.
    void setPrompts(Prompts* prompts) { m_prompts = prompts; }

    bool notify(QObject* receiver, QEvent* event) override;

    // Qt's own Russian texts (file dialogs, the input box, message-box buttons) whatever the system
    // locale, as the rest of the program speaks Russian. False, and logged, when the catalogue is not
    // installed (Debian's qt6-translations-l10n); the dialogs then keep Qt's English.
    bool installRussianQtTexts();

    // Name and version of the program, for the command line and the log; usable before any
    // application object exists. No display name: Qt would append it to every window title.
    static void setIdentity();

    static const QString kTitle;

private:
    Prompts* m_prompts = nullptr;
};
