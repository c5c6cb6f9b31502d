#pragma once

#include <QLabel>

// A label for a stored text of any length on one line: shown cut with "…" to the width the layout
// gives it, asking for the room of the text as shown (IdentifierText) but needing only a few
// characters', with the whole text in its tooltip when it does not show whole.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // Shows the stored text as shownIdentifier() makes it.
    void setStoredText(const QString& stored);
    void clearText();
    // The text as shown when there is room for it all.
    const QString& fullText() const { return m_full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_full;
    QString m_tooltip;
    bool m_cut = false;
};
