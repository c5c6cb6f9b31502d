/*
 * Shows an identifier on one line, keeping its full display text in m_full and cutting it again
 * with an ellipsis whenever the text or the label's size changes.
 */
#include "history/ElidedLabel.h"

#include "history/IdentifierText.h"

#include <QResizeEvent>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setStoredText(const QString& stored)
{
    m_full = shownIdentifier(stored);
    // True when the display form already differs from the stored text, so the tooltip appears even
    // if nothing is elided.
    m_cut = m_full != stored;
    m_tooltip = identifierTooltip(stored);
    // sizeHint() depends on m_full, which can change while the elided text stays the same.
    updateGeometry();
    elide();
}

void ElidedLabel::clearText()
{
    m_full.clear();
    m_tooltip.clear();
    m_cut = false;
    elide();
}

// Measures m_full, not the shown text; otherwise a label once cut would ask only for its cut
// width.
QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(m_full) + m.left() + m.right() + 2 * margin(),
                 QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("Wx…")) + m.left() + m.right(),
                 QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    // Before it is first laid out the label has no width of its own yet: the whole text.
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = testAttribute(Qt::WA_PendingResizeEvent)
                              ? m_full
                              : fontMetrics().elidedText(m_full, Qt::ElideRight, room);
    setText(shown);
    setToolTip(m_cut || shown != m_full ? m_tooltip : QString());
}
