#include "common/ErrorReporter.h"

#include "common/Logging.h"

#include <QTimer>

ErrorReporter::ErrorReporter(Prompts& prompts, QObject* parent) : QObject(parent), m_prompts(prompts) {}

void ErrorReporter::report(const QString& text)
{
    qCWarning(lcApp) << "handler ended by an error:" << text;
    if (text == m_showing || m_waiting.contains(text))
        return;
    m_waiting.append(text);
    scheduleWaiting();
}

void ErrorReporter::scheduleWaiting()
{
    // While a box is up, the box under it (or the end of this one) shows what waits.
    if (!m_showing.isNull() || m_waiting.isEmpty() || m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &ErrorReporter::showWaiting);
}

void ErrorReporter::showNow(const QString& text)
{
    qCWarning(lcApp) << "handler ended by an error:" << text;
    if (text == m_showing)
        return;
    m_waiting.removeAll(text);
    const QString under = m_showing;
    m_showing = text;
    m_prompts.error(text);
    m_showing = under;
    scheduleWaiting();
}

void ErrorReporter::showWaiting()
{
    m_scheduled = false;
    // A box is up (the operator's): its end schedules what waits.
    if (!m_showing.isNull())
        return;
    // Errors reported while a box is up wait for it; this loop shows them in turn.
    while (!m_waiting.isEmpty()) {
        m_showing = m_waiting.takeFirst();
        m_prompts.error(m_showing);
        m_showing = QString();
    }
}
