#include "QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

void show(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void QtPrompts::error(const QString& text)
{
    show(m_parent, QMessageBox::Critical, text);
}

void QtPrompts::warning(const QString& text)
{
    show(m_parent, QMessageBox::Warning, text);
}

void QtPrompts::information(const QString& text)
{
    show(m_parent, QMessageBox::Information, text);
}

namespace {

QString runFileDialog(QWidget* parent, const FileDialogSpec& spec, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, spec.title, spec.directory);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(spec.filters);
    dialog.setDefaultSuffix(spec.defaultSuffix);
    if (!spec.fileName.isEmpty())
        dialog.selectFile(spec.fileName);
    if (!spec.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

} // namespace

QString QtPrompts::askSaveFileName(const FileDialogSpec& spec)
{
    return runFileDialog(m_parent, spec, QFileDialog::AcceptSave);
}

QString QtPrompts::askOpenFileName(const FileDialogSpec& spec)
{
    return runFileDialog(m_parent, spec, QFileDialog::AcceptOpen);
}

bool QtPrompts::askText(const QString& caption, const QString& prompt, QString& text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, text, &ok);
    if (ok)
        text = answer;
    return ok;
}
