#pragma once

#include "charts/report/ReportTemplate.h"

#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace zetra::report {

// One laid-out line of a text item: its text, where its baseline starts and its width, all in page
// layout units. Painting draws exactly these lines, so what is printed is what preparation measured.
struct TextLine
{
    QString text;
    QPointF baseline;
    double width = 0;
};

enum class ItemKind { Text, Picture };

// A positioned item of a prepared page. Fills, frames and texts are drawn in the order of the page's
// items, so a bar listed before a text lies behind it.
struct PageItem
{
    ItemKind kind = ItemKind::Text;
    QString name; // the template object it came from
    QString band; // and its band
    int line = 0; // data bands: the line number within the band, from 1; 0 elsewhere
    QRectF box;   // on the page, layout units, after growing
    QColor fill;  // invalid: none
    FrameSpec frame;
    FontSpec font;
    Qt::Alignment alignment;
    QString text; // with its variables replaced
    QList<TextLine> lines;
    double lineHeight = 0;
    QImage picture;
    bool keepAspect = false;

    // The text lines joined with '\n'.
    QString shownText() const;
};

struct Page
{
    int number = 0; // from 1
    QList<PageItem> items;

    // Items made from one template object, in page order.
    QList<const PageItem*> itemsNamed(const QString& name) const;
    // The shown text of the first item of that name; a null text when there is none.
    QString textOf(const QString& name) const;
};

struct PreparedReport
{
    QString name;
    QPageSize pageSize;
    bool landscape = false;
    QSizeF pageSizeUnits;
    QString printerName;
    QList<Page> pages;
};

} // namespace zetra::report
