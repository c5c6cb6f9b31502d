#pragma once

#include "common/Prompts.h"

#include <QPointer>
#include <QWidget>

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
    int askChoice(const QString& text, const QStringList& answers) override;
    std::unique_ptr<Progress> startProgress(const QString& text, qint64 total) override;
    // Boxes parented to `window`; a window that is no widget gets boxes of the main window's.
    std::unique_ptr<Prompts> forWindow(QObject* window) override;

private:
    QPointer<QWidget> m_parent;
};
