#include "app/QtPrompts.h"

#include "app/Application.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

void show(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, ZetraApplication::kTitle, text, QMessageBox::Ok, parent);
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

QString runFileDialog(QWidget* parent, const FileDialogSpec& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.title, request.directory);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (!request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

} // namespace

QString QtPrompts::askSaveFileName(const FileDialogSpec& request)
{
    return runFileDialog(m_parent, request, QFileDialog::AcceptSave);
}

QString QtPrompts::askOpenFileName(const FileDialogSpec& request)
{
    return runFileDialog(m_parent, request, QFileDialog::AcceptOpen);
}

bool QtPrompts::askText(const QString& caption, const QString& prompt, QString& text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, text, &ok);
    if (ok)
        text = answer;
    return ok;
}
