#pragma once

#include <QString>

// Everything the program asks or tells the operator in a modal box. The program uses the Qt dialog
// implementation; tests use a scripted double that records what was shown, so no test blocks on a
// modal box.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // Modal boxes with an OK button and the matching icon.
    virtual void error(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
};
