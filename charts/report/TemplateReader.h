#pragma once

#include "charts/report/ReportTemplate.h"

#include <QByteArray>

namespace zetra::report {

// Reads a report template: an XML document, e.g.
//
//   <report name="Rep">
//     <page paper="A4" paperCode="9" width="595" height="842" orientation="portrait"
//           left="72" top="36" right="36" bottom="36" passes="2"/>
//     <band name="Title" kind="reportTitle" top="35" height="100" newPageAfter="true">
//       <memo name="Memo1" left="74" top="37" width="640" height="18" size="11" align="left top"
//             fill="#FF8040" text="Отчет&#10;[MY_TITLE]" format="0.00" decimalSeparator=","/>
//       <picture name="Diag" left="74" top="60" width="640" height="30"/>
//     </band>
//   </report>
//
// Page width and height are in points, everything else in layout units (1/96 inch); boxes are in page
// coordinates as designed. Band kinds: reportTitle, masterData (with dataset="..."), pageFooter.
// Memo attributes: fill, oddLineFill, color ("#RRGGBB"); font, size, bold, italic, underline; align
// (left, right, hcenter, top, bottom, vcenter, center); frame (edges: top, left, right, bottom, all),
// frameWidth, frameColor; text (&#10; for a line break); format (a number pattern) and
// decimalSeparator; wordWrap, stretch ("true"/"false").
//
// The template is treated as outside input: anything malformed, unknown or out of range throws
// ReportError naming the line and column, never anything worse.
ReportTemplate readTemplate(const QByteArray& xml);

} // namespace zetra::report
