#pragma once

#include "common/Prompts.h"

// Prompts that answer nothing and show nothing: for benchmarks and picture programs, where a box would
// stop the run and no answer is wanted.
class SilentPrompts final : public Prompts
{
public:
    void error(const QString&) override {}
    void warning(const QString&) override {}
    void information(const QString&) override {}
    QString askSaveFileName(const FileDialogSpec&) override { return {}; }
    QString askOpenFileName(const FileDialogSpec&) override { return {}; }
    bool askText(const QString&, const QString&, QString&) override { return false; }
    int askChoice(const QString&, const QStringList&) override { return -1; }
};
