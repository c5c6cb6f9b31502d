/*
 * Puts messages and questions to the operator as modal Qt dialogs. Messages, file dialogs, text
 * and choice questions each run an event loop of their own and return once the box is closed, so
 * timers and other events still run inside such a call. The parent is held by a guarded pointer
 * that turns null when its window is destroyed; later dialogs then open without a parent. Progress
 * works differently: the caller owns the returned object and feeds it through advance.
 */
#include "app/QtPrompts.h"

#include "app/Application.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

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
    // Appended to a typed name that has no suffix of its own.
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (!request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog gives an empty string, the caller's only sign that no file was chosen.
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
    // The caller's text is the starting value and is replaced only on OK; an accepted empty answer
    // still returns true.
    const QString answer = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, text, &ok);
    if (ok)
        text = answer;
    return ok;
}

int QtPrompts::askChoice(const QString& text, const QStringList& answers)
{
    QMessageBox box(QMessageBox::Question, ZetraApplication::kTitle, text, QMessageBox::NoButton, m_parent);
    QList<QAbstractButton*> buttons;
    for (const QString& answer : answers)
        buttons.append(box.addButton(answer, QMessageBox::AcceptRole));
    // Escape and the title bar's cross close the box without a choice.
    box.addButton(QMessageBox::Cancel);
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    box.exec();
    // Cancel is not in the list, so it gives -1; with two answers, the second gives 1.
    return int(buttons.indexOf(box.clickedButton()));
}

std::unique_ptr<Prompts> QtPrompts::forWindow(QObject* window)
{
    auto prompts = std::make_unique<QtPrompts>();
    QWidget* widget = qobject_cast<QWidget*>(window);
    // A null or non-widget window falls back to the parent held now; a later setParentWindow on
    // this object does not reach the new one.
    prompts->m_parent = widget ? widget : m_parent.data();
    return prompts;
}

namespace {

// A modal progress box: setValue handles pending events, so the timers keep the measurement going.
class DialogProgress final : public Progress
{
public:
    // A total of zero or less counts as 1, since advance divides by it.
    DialogProgress(QWidget* parent, const QString& text, qint64 total)
        : m_dialog(text, QStringLiteral("Отмена"), 0, kSteps, parent), m_total(std::max<qint64>(total, 1))
    {
        m_dialog.setWindowTitle(ZetraApplication::kTitle);
        // QProgressDialog handles events in setValue only while it is modal; otherwise a long loop
        // would leave Cancel without a turn.
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(500);
        // Otherwise reaching the last step would reset the box while the work may still be
        // reporting.
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
    }

    // With a total of 4000, 1000 done gives step 250. False means cancelled; stopping is left to
    // the caller.
    bool advance(qint64 done) override
    {
        // Only a changed step reaches the box: each one repaints it and handles events.
        const int step = int(std::clamp<qint64>(done * kSteps / m_total, 0, kSteps));
        if (step != m_dialog.value())
            m_dialog.setValue(step);
        return !m_dialog.wasCanceled();
    }

private:
    static constexpr int kSteps = 1000;
    QProgressDialog m_dialog;
    qint64 m_total;
};

} // namespace

std::unique_ptr<Progress> QtPrompts::startProgress(const QString& text, qint64 total)
{
    return std::make_unique<DialogProgress>(m_parent, text, total);
}
