#pragma once

#include "charts/report/PageModel.h"

#include <QRectF>

class QPainter;
class QPrinter;

namespace zetra::report {

// Paints one prepared page onto a painter, scaled so that the whole page fills `target` (device
// coordinates). Items are drawn in page order: fill, then picture or text, then frame lines. Texts are
// drawn line by line where preparation placed them, so the screen, the printer and a PDF all show the
// lines preparation measured.
void paintPage(QPainter& painter, const PreparedReport& report, int pageIndex, const QRectF& target);

// Sets the printer's paper, orientation and document name for the report, printing on the whole
// sheet (the template's margins are already in the page).
void setUpPrinter(QPrinter& printer, const PreparedReport& report);

// Prints the report on a set-up printer: the pages of the printer's page range, or all. Throws
// InOutError when printing cannot start.
void printReport(const PreparedReport& report, QPrinter& printer);

// Writes the report as a PDF file. The file is written whole under a temporary name and renamed into
// place, so a failure leaves an existing file as it was; it throws InOutError.
void writePdf(const PreparedReport& report, const QString& fileName);

} // namespace zetra::report
