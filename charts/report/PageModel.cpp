/*
 * Looks up the items of a laid-out page by template object name and joins their lines into text.
 */
#include "charts/report/PageModel.h"

namespace zetra::report {

QString PageItem::shownText() const
{
    QStringList out;
    for (const TextLine& l : lines)
        out << l.text;
    return out.join(u'\n');
}

// The pointers lead into this page's own list, so they hold only until that list changes.
QList<const PageItem*> Page::itemsNamed(const QString& name) const
{
    QList<const PageItem*> out;
    for (const PageItem& item : items)
        if (item.name == name)
            out << &item;
    return out;
}

QString Page::textOf(const QString& name) const
{
    for (const PageItem& item : items)
        if (item.name == name)
            return item.shownText();
    return QString();
}

} // namespace zetra::report
