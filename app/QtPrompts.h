#pragma once

#include "common/Prompts.h"

class QWidget;

// Prompts as Qt message boxes, titled with the application's title.
class QtPrompts final : public Prompts
{
public:
    void setParentWindow(QWidget* parent) { m_parent = parent; }

    void error(const QString& text) override;
    void warning(const QString& text) override;
    void information(const QString& text) override;
    QString askSaveFileName(const FileDialogSpec& request) override;
    QString askOpenFileName(const FileDialogSpec& request) override;
    bool askText(const QString& caption, const QString& prompt, QString& text) override;
    std::unique_ptr<Progress> startProgress(const QString& text, qint64 total) override;

private:
    QWidget* m_parent = nullptr;
};
