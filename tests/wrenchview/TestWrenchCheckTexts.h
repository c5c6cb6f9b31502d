#pragma once

#include "tests/support/LocaleScope.h"
#include "tests/wrenchview/WrenchBench.h"
#include "wrench/Certificate.h"
#include "wrench/view/CertificatePrint.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QTableWidget>
#include <QTest>

// What the check window shows and proposes: a window that fits a small screen, long texts elided with
// the whole text at hand, and names the print dialog can write.
class TestWrenchCheckTexts : public QObject
{
    Q_OBJECT

    // What a 1024×600 screen leaves a window inside its frame, title bar and the desktop's panel.
    static constexpr QSize kSmallScreenClient{1016, 540};

    // The inner pieces of a spin box, a combo box or a table are reached through it.
    static bool partOfAControl(const QWidget* w)
    {
        for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
            if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
                qobject_cast<const QAbstractScrollArea*>(p))
                return true;
        return false;
    }

private slots:
    // On a 1024×600 screen every control can be reached, with a finished check of a long serial number
    // on display: the window takes the size the screen leaves, no control is cut off or squeezed below
    // its own minimum, and the readings' table shows all its columns. The result line elides the serial
    // number and keeps it whole in its tooltip.
    void fitsASmallScreen()
    {
        const LocaleScope ru(QLocale(QLocale::Russian, QLocale::Russia));
        WrenchBench b;
        const QString serial = QString(63, u'Ш') + u'Щ';
        QVERIFY2(b.startClickWrench(serial), qPrintable(b.prompts.texts().join('\n')));
        QVERIFY(b.runUntilReadings(15));
        b.window->bbFinish->click();
        QVERIFY(b.window->issued().has_value());

        b.window->showWindow();
        b.window->resize(kSmallScreenClient);
        QCOMPARE(b.window->size(), kSmallScreenClient);
        QCoreApplication::sendPostedEvents();
        const QRect inside = b.window->rect();
        for (QWidget* control : b.window->findChildren<QWidget*>()) {
            const bool reachable = qobject_cast<QAbstractButton*>(control) ||
                                   qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
                                   qobject_cast<QAbstractSpinBox*>(control) ||
                                   qobject_cast<QTableWidget*>(control) || control == b.window->lbResult;
            if (!reachable || partOfAControl(control) || control->window() != b.window.get() ||
                !control->isVisibleTo(b.window.get()))
                continue;
            const QRect at(control->mapTo(b.window.get(), QPoint(0, 0)), control->size());
            const QString name = control->metaObject()->className() + QStringLiteral(" ") +
                                 control->objectName() + QStringLiteral(" ") +
                                 control->property("text").toString();
            QVERIFY2(inside.contains(at), qPrintable(name));
            QVERIFY2(at.width() >= control->minimumSizeHint().width() &&
                         at.height() >= control->minimumSizeHint().height(),
                     qPrintable(name));
        }

        // Every column of the readings is in view, the verdicts included.
        const QTableWidget* table = b.window->twReadings;
        int columns = 0;
        for (int c = 0; c < table->columnCount(); ++c)
            columns += table->columnWidth(c);
        QVERIFY(columns <= table->viewport()->width());
        QVERIFY(table->columnWidth(5) >=
                table->fontMetrics().horizontalAdvance(QStringLiteral("не соответствует")));

        QVERIFY2(b.window->lbResult->text().contains(QStringLiteral("ГОДЕН")),
                 qPrintable(b.window->lbResult->text()));
        QVERIFY(!b.window->lbResult->text().contains(serial));
        QVERIFY(b.window->lbResult->toolTip().contains(serial));
    }

    // Printing to a file, the print dialog proposes the job's name as a file in the current or home
    // folder: a serial number's "/" must not make part of it a folder.
    void printJobNamesOneFile()
    {
        WrenchCheckRecord check;
        check.toolSerial = QStringLiteral("12/345\\6");
        check.moment = QDateTime(QDate(2024, 2, 29), QTime(9, 15));
        QPrinter printer;
        setUpCertificatePrinter(printer, check);
        const QString proposed = QDir::home().filePath(printer.docName());
        QCOMPARE(QFileInfo(proposed).dir(), QDir::home());
        QVERIFY2(printer.docName().contains(QStringLiteral("12_345_6")), qPrintable(printer.docName()));
    }
};
