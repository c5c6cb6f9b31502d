#pragma once

#include "charts/report/PageModel.h"
#include "charts/report/ReportTemplate.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <functional>
#include <optional>

namespace zetra::report {

// A user dataset: records numbered from 0 up to a count the program sets, with the record being
// printed in recNo while its data band is laid out.
struct ReportDataset
{
    int recordCount = 0;
    int recNo = 0;
};

// Answers a variable of the template: sets the value (a text, a real or an integer) or leaves it
// invalid when the name is not the handler's.
using VariableHandler = std::function<void(const QString& name, QVariant& value)>;

// The banded report: a stored template, datasets and the program's variables in, pages out.
//
// Preparation lays the bands out onto pages: the report title once at the start, each data band once
// per record of its dataset, the page footer at the bottom of every page. A band that does not fit
// the rest of a page starts the next one; a band marked newPageAfter makes the next band start a new
// page. Text boxes grow downwards when their wrapped text needs more lines than they hold, pushing
// the objects below them in the band down by as much, and the band grows with them. Data-band objects
// with an odd-line fill get it on odd lines ([LINE#] 1, 3, ...).
//
// Variables in square brackets are the engine's own [PAGE#], [TOTALPAGES] and [LINE#], or else asked
// of the variable handler. The values replace the variables once: brackets in a value are printed as
// they are. A real is written with the object's number pattern when it has one, otherwise in the
// general format with the user's separator; an integer in decimal; a text as it is.
//
// Preparation runs at least the passes the template asks for, and more until the page count it
// used for [TOTALPAGES] is the count it produced.
class Report
{
public:
    // The stored template (XML, see TemplateReader.h).
    QByteArray ReportXML;
    VariableHandler OnGetValue;

    // The dataset a data band names; not owned.
    void addDataset(const QString& name, ReportDataset* dataset);

    // Reads ReportXML afresh. Throws ReportError for a broken template; the previous template is then
    // gone, so a failed load is never prepared by mistake.
    void loadTemplate();
    bool hasTemplate() const { return m_template.has_value(); }
    // The loaded template, or ReportError when there is none.
    ReportTemplate& reportTemplate();
    // An object of the loaded template by name; nullptr when there is none.
    ReportObject* findObject(const QString& name);

    // The pages prepare() makes when no text box grows: every band at its designed height, the data
    // bands once per record of their datasets (a dataset not added counts none). Asks no variable and
    // lays out no text, so it answers at once however many records there are. Throws ReportError when
    // there is no template.
    qint64 estimatedPages();

    // Throws ReportError when the report cannot be laid out (no template, an unknown dataset, a
    // variable without a value). Whatever the variable handler throws passes through unchanged.
    PreparedReport prepare();

private:
    std::optional<ReportTemplate> m_template;
    QHash<QString, ReportDataset*> m_datasets;
};

} // namespace zetra::report
