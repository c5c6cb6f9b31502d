/*
 * Reads the journal template from the compiled-in resources and compares what the reader returns
 * with the design, then feeds the reader damaged XML and expects a ReportError. Each design test
 * calls stored() for a fresh template, so the tests share no state and can run in any order. Slots
 * ending in _data fill a table, and Qt Test runs the slot of the same name once for each row. In
 * objects() the row name is also the key that finds the object, while broken() looks for a word in
 * the error text.
 */
#pragma once

#include "charts/report/ReportErrors.h"
#include "charts/report/TemplateReader.h"
#include "tests/report/ReportTestSupport.h"

#include <QFile>
#include <QTest>

// The stored journal template against its design, and broken templates.
class TestTemplateReader : public QObject
{
    Q_OBJECT

    static zetra::report::ReportTemplate stored()
    {
        QFile f(QStringLiteral(":/report/journal_report.xml"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // A ReportError is not caught here: it passes through the calling test, since the stored
        // template is expected to be readable.
        return zetra::report::readTemplate(f.readAll());
    }

private slots:
    void pageAndBands()
    {
        using namespace zetra::report;
        const ReportTemplate t = stored();
        QCOMPARE(t.page.paper, QStringLiteral("A4"));
        QCOMPARE(t.page.paperCode, 9);
        // A4 is 210 by 297 mm, which at 72 points to the inch rounds to 595 by 842.
        QCOMPARE(t.page.sizePoints, QSizeF(595, 842));
        QVERIFY(!t.page.landscape);
        // QMarginsF takes left, top, right, bottom, so only the left margin is the wide one.
        QCOMPARE(t.page.margins, QMarginsF(72, 36, 36, 36));
        QCOMPARE(t.page.passes, 2);
        QCOMPARE(t.page.printerName, QStringLiteral("Microsoft XPS Document Writer"));
        QVERIFY(!t.page.printToDefault);
        // The page description must also lead to Qt's own A4, not to a custom size with similar
        // measures.
        QCOMPARE(t.page.pageSize().id(), QPageSize::A4);

        // A failed QCOMPARE leaves the function, so the indexing below is reached only with three
        // bands.
        QCOMPARE(t.bands.size(), 3);
        QCOMPARE(t.bands[0].name, QStringLiteral("ReportTitle1"));
        QCOMPARE(t.bands[0].kind, BandKind::ReportTitle);
        // Tops are positions in the design, not on the printed page: the later bands start at 920
        // and 988 although the page is 842 points high. The bands do not overlap, as the title
        // ends at 35 + 859 = 894.
        QCOMPARE(t.bands[0].top, 35.0);
        QCOMPARE(t.bands[0].height, 859.0);
        QVERIFY(t.bands[0].newPageAfter);
        QCOMPARE(t.bands[1].name, QStringLiteral("MasterData1"));
        QCOMPARE(t.bands[1].kind, BandKind::MasterData);
        QCOMPARE(t.bands[1].dataset, QStringLiteral("UDS"));
        QCOMPARE(t.bands[1].top, 920.0);
        QCOMPARE(t.bands[1].height, 19.0);
        QVERIFY(!t.bands[1].newPageAfter);
        QCOMPARE(t.bands[2].name, QStringLiteral("PageFooter1"));
        QCOMPARE(t.bands[2].kind, BandKind::PageFooter);
        QCOMPARE(t.bands[2].top, 988.0);
        QCOMPARE(t.bands[2].height, 22.0);

        // Drawing order: every value box after the bar it lies on, the row bar before the row's texts.
        QStringList order;
        // Flattens the template band by band, keeping the order within each band, so an object
        // that moved to another band or changed places shows up as a difference.
        for (const Band& b : t.bands)
            for (const ReportObject& o : b.objects)
                order << o.name;
        // Memo4, for example, lies on the lime bar Memo3 and has to follow it, or the bar's fill
        // would cover its text. The parentheses keep the commas of the list from being taken as
        // macro arguments.
        QCOMPARE(order, (QStringList{"Memo1",    "Memo2",  "Memo3",  "Memo4",  "Memo5",  "Diag",
                                     "MemoNote", "Memo6",  "Memo9",  "Memo7",  "Memo10", "Memo11",
                                     "Memo14",   "Memo12", "Memo8",  "Memo16", "Memo13", "Memo15",
                                     "Memo17",   "Memo18", "Memo19", "Memo21", "Memo22", "Memo20"}));
    }

    // Every text object as designed: box, fill, size, alignment, text and number pattern.
    void objects_data()
    {
        // The values of each row must follow this order and these types. A plain literal is stored
        // as a QString.
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("align");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        // An invalid QColor stands for no fill. It does not compare equal to black, so a reader
        // that turned a missing fill into black would fail.
        const QColor none;
        const QColor orange(255, 128, 64), lime(0, 255, 0), yellow(255, 255, 0);
        const int lt = Qt::AlignLeft | Qt::AlignTop;
        const int ct = Qt::AlignHCenter | Qt::AlignTop;
        const int cc = Qt::AlignHCenter | Qt::AlignVCenter;
        const int rt = Qt::AlignRight | Qt::AlignTop;
        const QString cp = "0.0000000", lim = "###.##";
        QTest::newRow("Memo1") << QRectF(74, 37, 640, 18) << none << 11.0 << lt
                               << "Дата: [MY_DATE]          Время: [MY_TIME]"
                               << "";
        // The line break belongs to the expected text, so it must survive the reading of the XML.
        QTest::newRow("Memo2") << QRectF(74, 60, 640, 50) << orange << 16.0 << ct << "Отчет\n[MY_TITLE]"
                               << "";
        // The spaces at both ends are part of the expected text; a reader that trimmed it would
        // fail here.
        QTest::newRow("Memo3") << QRectF(74, 120, 640, 27) << lime << 16.0 << lt << " Предельный момент "
                               << "";
        QTest::newRow("Memo4") << QRectF(360, 124, 90, 20) << none << 16.0 << cc << "[MY_NORM]"
                               << "";
        QTest::newRow("Memo5") << QRectF(457, 124, 90, 20) << none << 16.0 << cc << "[MY_EDZM]"
                               << "";
        QTest::newRow("Memo6") << QRectF(74, 652, 640, 27) << yellow << 16.0 << lt
                               << " Индекс воспроизводимости, Cp"
                               << "";
        // The box starts at the same top as the yellow bar Memo6 and ends at 676, inside the bar's
        // 679.
        QTest::newRow("Memo9") << QRectF(420, 652, 150, 24) << none << 16.0 << lt << "[MY_CP]" << cp;
        QTest::newRow("Memo7") << QRectF(74, 703, 640, 27) << yellow << 16.0 << lt
                               << " Индекс воспроизводимости, Cpk"
                               << "";
        QTest::newRow("Memo10") << QRectF(420, 704, 150, 24) << none << 16.0 << lt << "[MY_CPK]" << cp;
        QTest::newRow("Memo11") << QRectF(74, 752, 640, 27) << lime << 16.0 << lt << " Количество измерений"
                                << "";
        QTest::newRow("Memo14") << QRectF(420, 754, 96, 24) << none << 16.0 << lt << "[MY_KOLV]"
                                << "";
        QTest::newRow("Memo12") << QRectF(74, 804, 640, 27) << lime << 16.0 << lt
                                << " Нижняя граница измерений"
                                << "";
        QTest::newRow("Memo8") << QRectF(420, 806, 96, 24) << none << 16.0 << lt << "[MY_LIML]" << lim;
        QTest::newRow("Memo16") << QRectF(524, 806, 96, 24) << none << 16.0 << lt << "[MY_EDZM]"
                                << "";
        QTest::newRow("Memo13") << QRectF(74, 856, 640, 27) << lime << 16.0 << lt
                                << " Верхняя граница измерений"
                                << "";
        QTest::newRow("Memo15") << QRectF(420, 858, 96, 24) << none << 16.0 << lt << "[MY_LIMH]" << lim;
        QTest::newRow("Memo17") << QRectF(524, 858, 96, 24) << none << 16.0 << lt << "[MY_EDZM]"
                                << "";
        // The row bar has no text and no ordinary fill. Its grey is a separate property, checked
        // in specialObjects.
        QTest::newRow("Memo18") << QRectF(76, 920, 453, 18) << none << 11.0 << lt << ""
                                << "";
        QTest::newRow("Memo19") << QRectF(81, 920, 96, 18) << none << 11.0 << lt << "[RNUM]"
                                << "";
        // The value is the one right-aligned text. The row's three texts lie inside the bar, which
        // spans 76 to 529: the last of them ends at 293 + 216 = 509.
        QTest::newRow("Memo21") << QRectF(188, 920, 96, 18) << none << 11.0 << rt << "[RVAL]"
                                << "";
        QTest::newRow("Memo22") << QRectF(293, 920, 216, 18) << none << 11.0 << lt << "[RTXT]"
                                << "";
        // Placeholders in brackets come back from the reader as written; it does not fill them in.
        QTest::newRow("Memo20") << QRectF(76, 990, 336, 18) << none << 11.0 << lt
                                << "стр. [PAGE#] из [TOTALPAGES]"
                                << "";
    }
    void objects()
    {
        QFETCH(QRectF, box);
        QFETCH(QColor, fill);
        QFETCH(double, size);
        QFETCH(int, align);
        QFETCH(QString, text);
        QFETCH(QString, format);
        // The template stays in a named variable because findObject gives a pointer that is used
        // to the end of the test.
        zetra::report::ReportTemplate t = stored();
        const zetra::report::ReportObject* o = t.findObject(QString::fromLatin1(QTest::currentDataTag()));
        // Stops at a name the template lacks, before the pointer is used.
        QVERIFY(o);
        QCOMPARE(o->kind, zetra::report::ObjectKind::Memo);
        QCOMPARE(o->box, box);
        QCOMPARE(o->fill, fill);
        // Family, colour and plain style are the same for every row, so they are checked here and
        // have no columns.
        QCOMPARE(o->font.family, QStringLiteral("Calibri"));
        QCOMPARE(o->font.color, QColor(Qt::black));
        QVERIFY(!o->font.bold && !o->font.italic && !o->font.underline);
        QCOMPARE(o->font.pointSize, size);
        QCOMPARE(int(o->alignment), align);
        QCOMPARE(o->text, text);
        QCOMPARE(o->numberFormat, format);
        // The pattern itself is written with a point, and broken() expects "0,00" to be refused;
        // the comma for output is held separately. Objects without a pattern are not asked for a
        // separator.
        if (!format.isEmpty())
            QCOMPARE(o->decimalSeparator, QChar(u','));
        QVERIFY(o->wordWrap);
        QVERIFY(o->stretch);
    }

    void specialObjects()
    {
        using namespace zetra::report;
        ReportTemplate t = stored();
        const ReportObject* diag = t.findObject(QStringLiteral("Diag"));
        QVERIFY(diag);
        QCOMPARE(diag->kind, ObjectKind::Picture);
        // The picture fills the gap between two bars: it ends at 168 + 464 = 632, and the next bar
        // starts at 652.
        QCOMPARE(diag->box, QRectF(74, 168, 640, 464));
        QVERIFY(!diag->keepAspect);
        // Only the row bar has an odd-line fill, light grey.
        QCOMPARE(t.findObject(QStringLiteral("Memo18"))->oddLineFill, QColor(0xD2, 0xD2, 0xD2));
        QVERIFY(!t.findObject(QStringLiteral("Memo19"))->oddLineFill.isValid());
        // The footer's line: solid black, width 1, top edge only.
        const ReportObject* footer = t.findObject(QStringLiteral("Memo20"));
        // QCOMPARE needs the same type on both sides, so the single edge is wrapped in Qt::Edges.
        QCOMPARE(footer->frame.edges, Qt::Edges(Qt::TopEdge));
        QCOMPARE(footer->frame.width, 1.0);
        QCOMPARE(footer->frame.color, QColor(Qt::black));
        QVERIFY(!t.findObject(QStringLiteral("Memo3"))->frame.edges);
    }

    void broken_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("says");
        // A valid page element, so that a case built on it fails for its own reason and not for a
        // missing page.
        const QByteArray page =
            "<page width=\"595\" height=\"842\" left=\"72\" top=\"36\" right=\"36\" bottom=\"36\"/>";
        auto with = [&](const QByteArray& inside) { return "<report>" + page + inside + "</report>"; };
        // Left open on purpose: each case adds its content and the closing tag, and "not closed"
        // relies on the tag being absent.
        const QByteArray band = "<band name=\"B\" kind=\"reportTitle\" top=\"0\" height=\"10\">";
        // Supplies the name and box, so the attributes passed in are the only thing that can be
        // wrong.
        auto memo = [&](const QByteArray& attrs) {
            return with(band + "<memo name=\"M\" left=\"0\" top=\"0\" width=\"10\" height=\"10\" " + attrs +
                        "/></band>");
        };
        // XML that is not well formed is reported with this word. The second root further down
        // belongs to the same group.
        QTest::newRow("empty") << QByteArray() << "строка";
        // The explicit length is needed because the first byte is zero; without it the array would
        // be empty and repeat the case above.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe\x01garbage\x7f", 13) << "строка";
        // Sixty bytes end inside the page tag, so the input stops in the middle of an element.
        QTest::newRow("cut short") << with(band).left(60) << "строка";
        QTest::newRow("not closed") << with(band) << "строка";
        QTest::newRow("another root") << QByteArray("<template/>") << "<report>";
        QTest::newRow("no page") << QByteArray("<report>") + band + "</band></report>"
                                 << "<page>";
        QTest::newRow("no bands") << with("") << "полосы";
        QTest::newRow("unknown element") << with("<table/>") << "table";
        // For attributes the message must name the culprit, so that whoever edits the template can
        // find it.
        QTest::newRow("unknown attribute") << memo("colour=\"#000000\"") << "colour";
        QTest::newRow("missing name")
            << with("<band kind=\"reportTitle\" top=\"0\" height=\"1\"/>") << "name";
        // Trailing characters make a number invalid; the leading 1 must not be accepted alone.
        QTest::newRow("not a number") << memo("size=\"1x\"") << "size";
        QTest::newRow("number out of range") << memo("size=\"1e9\"") << "size";
        // Qt's own number parsing accepts "inf", so being parsable is not enough for a coordinate.
        QTest::newRow("not finite") << with(
                                           "<band name=\"B\" kind=\"reportTitle\" top=\"inf\" height=\"1\"/>")
                                    << "top";
        QTest::newRow("bad colour") << memo("fill=\"#GG0000\"") << "fill";
        // QColor would accept this three-digit form, but the template format does not.
        QTest::newRow("short colour") << memo("fill=\"#FFF\"") << "fill";
        QTest::newRow("bad alignment") << memo("align=\"middle\"") << "middle";
        QTest::newRow("bad pattern") << memo("format=\"0,00\"") << "0,00";
        QTest::newRow("bad flag") << memo("stretch=\"yes\"") << "stretch";
        QTest::newRow("bad frame edge") << memo("frame=\"around\"") << "around";
        QTest::newRow("data band without dataset")
            << with("<band name=\"D\" kind=\"masterData\" top=\"0\" height=\"1\"/>") << "набор данных";
        QTest::newRow("unknown band kind")
            << with("<band name=\"D\" kind=\"summary\" top=\"0\" height=\"1\"/>") << "summary";
        QTest::newRow("two titles")
            << with(band + "</band><band name=\"C\" kind=\"reportTitle\" top=\"0\" height=\"1\"/>")
            << "заголовка";
        // The memo carries the name of its own band: bands and objects share one set of names.
        QTest::newRow("duplicate name")
            << with(band + "<memo name=\"B\" left=\"0\" top=\"0\" width=\"1\" height=\"1\"/></band>")
            << "повторяется";
        QTest::newRow("text in a band") << with(band + "hello</band>") << "hello";
        QTest::newRow("second root") << with(band + "</band>") + "<report/>"
                                     << "строка";
        // Left and right margins add up to 800 on a page 595 wide, which leaves no room for
        // content.
        QTest::newRow("margins fill the page")
            << QByteArray("<report><page width=\"595\" height=\"842\" left=\"400\" top=\"0\" right=\"400\" "
                          "bottom=\"0\"/>") +
                   band + "</band></report>"
            << "поля";
    }
    void broken()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, says);
        // QFAIL is reached only when nothing was thrown, and it returns from the test. Matching a
        // fragment leaves the rest of the message free to change, yet still tells one cause from
        // another.
        try {
            zetra::report::readTemplate(xml);
            QFAIL("a broken template was read");
        } catch (const zetra::report::ReportError& e) {
            QVERIFY2(e.text().contains(says), qPrintable(e.text()));
        }
    }
};
