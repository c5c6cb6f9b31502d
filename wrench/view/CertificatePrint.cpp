#include "wrench/view/CertificatePrint.h"

#include "wrench/Certificate.h"

#include <QPrintDialog>
#include <QPrinter>

void setUpCertificatePrinter(QPrinter& printer, const WrenchCheckRecord& check)
{
    // Printing to a file, the dialog proposes the job's name as the file's: the certificate's own file
    // name, in which a serial number's "/" is no folder.
    printer.setDocName(wrench::certificateFileName(check));
}

void printCertificate(const WrenchCheckRecord& check, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpCertificatePrinter(printer, check);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    wrench::paintCertificate(check, printer);
}
