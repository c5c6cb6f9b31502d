#pragma once

#include "results/WrenchCheckRecord.h"

class QPrinter;
class QWidget;

// The certificate of a check on a printer the user picks in the print dialog; nothing when it is
// cancelled. The page is drawn from the record, as the issued PDF was.
void printCertificate(const WrenchCheckRecord& check, QWidget* parent);
// The printer as the print dialog is shown with it: the job named as the certificate's file, which the
// dialog proposes when printing to a file.
void setUpCertificatePrinter(QPrinter& printer, const WrenchCheckRecord& check);
