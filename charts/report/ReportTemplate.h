#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QRectF>
#include <QString>

namespace zetra::report {

// Layout units: everything on a template's page is placed in 1/96 inch, the unit of the screen the
// report was designed on; the page size itself is given in points (1/72 inch).
constexpr double kUnitsPerInch = 96.0;
constexpr double kUnitsPerPoint = kUnitsPerInch / 72.0;

struct FontSpec
{
    QString family = QStringLiteral("Calibri");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Frame lines drawn on some edges of an object's box.
struct FrameSpec
{
    Qt::Edges edges;
    double width = 1;
    QColor color = Qt::black;
};

enum class ObjectKind { Memo, Picture };

// One object of a band: a text box (memo) or a picture.
struct ReportObject
{
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    QRectF box;         // as designed, in page coordinates (layout units)
    QColor fill;        // invalid: no fill
    QColor oddLineFill; // invalid: none; replaces the fill on odd lines of a data band
    FrameSpec frame;
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QString text;         // may hold [VARIABLES]
    QString numberFormat; // empty: numbers as plain text
    QChar decimalSeparator = u',';
    bool wordWrap = true;
    bool stretch = true; // the box grows when its text needs more lines than it holds
    QImage picture;      // picture objects: set by the program before preparing
    bool keepAspect = false;
};

enum class BandKind { ReportTitle, MasterData, PageFooter };

struct Band
{
    QString name;
    BandKind kind = BandKind::ReportTitle;
    double top = 0; // as designed; objects keep their offset from it
    double height = 0;
    QString dataset; // master data bands: the dataset that repeats them
    bool newPageAfter = false;
    QList<ReportObject> objects;
};

struct PageSetup
{
    QString paper = QStringLiteral("A4");
    int paperCode = 9;
    QSizeF sizePoints{595, 842}; // portrait width and height
    bool landscape = false;
    QMarginsF margins{72, 36, 36, 36}; // layout units
    int passes = 2;
    QString printerName;
    bool printToDefault = false;

    // The page in layout units, turned for landscape.
    QSizeF sizeUnits() const;
    QPageSize pageSize() const;
};

struct ReportTemplate
{
    QString name;
    PageSetup page;
    QList<Band> bands;

    ReportObject* findObject(const QString& objectName);
    const Band* findBand(BandKind kind) const;
};

} // namespace zetra::report
