/*
 * Checks how the application object treats an exception thrown in an event handler, and which
 * language Qt's own dialogs use. Both tests fetch the running application by a cast, so the test
 * program must have created a ZetraApplication. Messages are caught by scripted prompts lent to it
 * for one test.
 */
#pragma once

#include "app/Application.h"
#include "tests/support/ScriptedPrompts.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <stdexcept>

// An error that escapes an event handler reaches the error box, and the program carries on.
class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void escapedErrorIsShownAndLoopGoesOn()
    {
        auto* app = qobject_cast<ZetraApplication*>(QCoreApplication::instance());
        QVERIFY(app);
        ScriptedPrompts prompts;
        app->setPrompts(&prompts);

        QTimer failing;
        failing.setSingleShot(true);
        connect(&failing, &QTimer::timeout, this,
                [] { throw std::runtime_error("Ошибка при вызове SI_Read (SI_READ_ERROR)"); });
        failing.start(0);
        bool later = false;
        // Due after the failing timer, so later turns true only if the event loop outlived the
        // exception.
        QTimer::singleShot(20, this, [&] { later = true; });
        QTRY_VERIFY(later);
        // The application outlives the local prompts, so it must not keep the pointer.
        app->setPrompts(nullptr);

        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(prompts.shown[0].text, QStringLiteral("Ошибка при вызове SI_Read (SI_READ_ERROR)"));
    }

    // Qt's own dialogs speak Russian whatever the system locale says (the tests run under C.UTF-8).
    void qtDialogsSpeakRussian()
    {
        auto* app = qobject_cast<ZetraApplication*>(QCoreApplication::instance());
        QVERIFY(app);
        QVERIFY(app->installRussianQtTexts());
        QMessageBox box(QMessageBox::Question, QStringLiteral("ЗЕТРА"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Qt marks the shortcut letter with an ampersand, which is no part of the wording.
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
        QFileDialog dialog;
        // A native dialog would bring the platform's labels instead of Qt's translated ones.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(dialog.labelText(QFileDialog::FileName).remove(u'&'), QStringLiteral("Имя файла:"));
    }
};
