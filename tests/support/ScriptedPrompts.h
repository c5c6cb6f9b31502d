#pragma once

#include "Prompts.h"

#include <QStringList>

// Records every box the code under test would have shown, instead of showing it.
class ScriptedPrompts : public Prompts
{
public:
    struct Shown
    {
        QString kind;  // "error", "warning" or "information"
        QString text;
    };

    void error(const QString& text) override { shown.append({QStringLiteral("error"), text}); }
    void warning(const QString& text) override { shown.append({QStringLiteral("warning"), text}); }
    void information(const QString& text) override { shown.append({QStringLiteral("information"), text}); }

    QStringList texts() const
    {
        QStringList out;
        for (const auto& s : shown)
            out << s.text;
        return out;
    }

    QList<Shown> shown;
};
