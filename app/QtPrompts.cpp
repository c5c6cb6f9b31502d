#include "QtPrompts.h"

#include <QApplication>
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
