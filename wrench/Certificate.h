#pragma once

#include "results/WrenchCheckRecord.h"

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;

namespace wrench {

// The certificate of a check, one A4 page in Russian (identifiers stored before they were checked are
// shown with their hidden characters visible, long ones whole): the tool, the sensor (serial number,
// nominal), the date and time, the operator, every reading with its target, deviation and verdict (superseded
// ones with their reason), the permissible deviation, the result per point and overall, the next check, and
// room for the signatures.
QByteArray certificatePdf(const WrenchCheckRecord& check);
// "Сертификат <serial> <yyyy-MM-dd>.pdf", the local date of the check; characters no file name may hold
// become '_', hidden and reordering ones are dropped, and a serial number longer than an identifier may
// be is cut with "…", so the name is one name well within any file system's limit.
QString certificateFileName(const WrenchCheckRecord& check);
// The same page on a printer or another paged device.
void paintCertificate(const WrenchCheckRecord& check, QPagedPaintDevice& device);

} // namespace wrench
