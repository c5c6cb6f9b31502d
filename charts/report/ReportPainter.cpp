/*
 * Draws prepared pages through a QPainter and sends the same drawing to a printer or a PDF file.
 * printReport and writePdf each work out the full sheet in device pixels and call paintPage for
 * one page after another, which maps layout units onto that sheet. Both count on a layout without
 * margins: writePdf sets one itself, while a printer has to pass through setUpPrinter before
 * printReport. Output that cannot be started or finished is thrown as InOutError.
 */
#include "charts/report/ReportPainter.h"

#include "charts/report/TextBlock.h"
#include "common/Errors.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>

namespace zetra::report {

namespace {

// Without keepAspect the picture is stretched to the box. With it, a 200 by 100 picture in a 100
// by 100 box becomes 100 by 50, centred with 25 units free above and below.
QRectF pictureRect(const PageItem& item)
{
    if (!item.keepAspect || item.picture.isNull())
        return item.box;
    QSizeF size = QSizeF(item.picture.size());
    size.scale(item.box.size(), Qt::KeepAspectRatio);
    QRectF r(QPointF(), size);
    r.moveCenter(item.box.center());
    return r;
}

void drawFrame(QPainter& p, const PageItem& item)
{
    const FrameSpec& f = item.frame;
    // A zero width must stop here, because Qt draws a pen of width 0 as a one-pixel line at any
    // scale.
    if (!f.edges || f.width <= 0)
        return;
    // Square caps run half a line width past each end, so two edges that meet fill their corner.
    QPen pen(f.color, f.width, Qt::SolidLine, Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF& b = item.box;
    if (f.edges & Qt::TopEdge)
        p.drawLine(b.topLeft(), b.topRight());
    if (f.edges & Qt::BottomEdge)
        p.drawLine(b.bottomLeft(), b.bottomRight());
    if (f.edges & Qt::LeftEdge)
        p.drawLine(b.topLeft(), b.bottomLeft());
    if (f.edges & Qt::RightEdge)
        p.drawLine(b.topRight(), b.bottomRight());
}

QPageLayout pageLayoutOf(const PreparedReport& report)
{
    return QPageLayout(report.pageSize.isValid() ? report.pageSize : QPageSize(QPageSize::A4),
                       report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

} // namespace

void paintPage(QPainter& p, const PreparedReport& report, int pageIndex, const QRectF& target)
{
    // An empty page size would make the scale below divide by zero.
    if (pageIndex < 0 || pageIndex >= report.pages.size() || report.pageSizeUnits.isEmpty())
        return;
    const Page& page = report.pages[pageIndex];
    p.save();
    // The target is in the caller's coordinates, so the clip must be set before the painter is
    // moved and scaled.
    p.setClipRect(target, Qt::IntersectClip);
    p.translate(target.topLeft());
    p.scale(target.width() / report.pageSizeUnits.width(), target.height() / report.pageSizeUnits.height());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter turns points into device pixels by the device's resolution and then scales again by
    // the transform above; a point size scaled by 96 / resolution undoes the first step.
    const int dpi = p.device() ? p.device()->logicalDpiY() : 96;
    // At 1200 dpi the factor is 0.08: 10 pt becomes 0.8 pt, or 13.3 pixels, and the page scale of
    // 12.5 brings it to 166.7 pixels, which is 10 pt again.
    const double fontScale = kUnitsPerInch / (dpi > 0 ? dpi : 96);

    for (const PageItem& item : page.items) {
        if (item.fill.isValid())
            p.fillRect(item.box, item.fill);
        if (item.kind == ItemKind::Picture && !item.picture.isNull()) {
            p.drawImage(pictureRect(item), item.picture);
        } else if (item.kind == ItemKind::Text && !item.lines.isEmpty()) {
            QFont font = qtFont(item.font);
            font.setPointSizeF(item.font.pointSize * fontScale);
            p.setFont(font);
            p.setPen(item.font.color);
            for (const TextLine& line : item.lines)
                p.drawText(line.baseline, line.text);
        }
        drawFrame(p, item);
    }
    p.restore();
}

void setUpPrinter(QPrinter& printer, const PreparedReport& report)
{
    // Puts the painter's origin at the paper's corner, where printReport's sheet rectangle starts.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report));
    printer.setDocName(report.name);
    printer.setFromTo(1, int(report.pages.size()));
}

void printReport(const PreparedReport& report, QPrinter& printer)
{
    int first = 1;
    int last = int(report.pages.size());
    // Only PageRange narrows the output. With 5 pages, a range of 4 to 9 prints 4 and 5; 7 to 9
    // leaves first above last, and no job is started.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    if (first > last)
        return;
    QPainter p;
    if (!p.begin(&printer))
        throw InOutError(
            QStringLiteral("Не удалось начать печать на принтере \"%1\"").arg(printer.printerName()));
    // Taken from the printer's own layout, so the page is scaled to whatever paper is set there by
    // now.
    const QRectF sheet(QPointF(0, 0), printer.pageLayout().fullRectPixels(printer.resolution()).size());
    for (int n = first; n <= last; ++n) {
        if (n > first)
            printer.newPage();
        paintPage(p, report, n - 1, sheet);
    }
    if (!p.end())
        throw InOutError(QStringLiteral("Печать на принтере \"%1\" не завершена").arg(printer.printerName()));
}

void writePdf(const PreparedReport& report, const QString& fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw InOutError(
            QStringLiteral("Не удалось создать файл \"%1\": %2").arg(fileName, file.errorString()));
    {
        // Writer and painter end with this block, so the whole PDF has reached the file before
        // commit. A throw from here skips commit, and QSaveFile then drops its temporary file.
        QPdfWriter writer(&file);
        writer.setPageLayout(pageLayoutOf(report));
        writer.setTitle(report.name);
        writer.setCreator(QCoreApplication::applicationName());
        QPainter p;
        if (!p.begin(&writer))
            throw InOutError(QStringLiteral("Не удалось записать файл \"%1\"").arg(fileName));
        const QRectF sheet(QPointF(0, 0), writer.pageLayout().fullRectPixels(writer.resolution()).size());
        for (int i = 0; i < report.pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(p, report, i, sheet);
        }
        p.end();
    }
    if (!file.commit())
        throw InOutError(
            QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, file.errorString()));
}

} // namespace zetra::report
