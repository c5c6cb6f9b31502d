#pragma once

#include <QString>
#include <QStringList>

// Why a sheet name is refused, or an empty text when it is acceptable. The rules are the spreadsheet
// application's: not empty; at most 31 characters; none of \ / ? * : [ ]; no apostrophe at either
// end; not "History"; no control characters (the file format cannot hold them); and different from
// every other sheet of the workbook without regard to letter case, in any alphabet ("Лист" and "ЛИСТ"
// are the same name). libxlsxwriter takes an empty name for "use the default" and folds only Latin
// letters, so names are checked here before they reach it.
QString sheetNameProblem(const QString& name, const QStringList& otherSheets);
