#pragma once

#include "app/SingleInstance.h"

#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>

// One program per data folder: a second start is refused and brings the first one's window up; the
// folder is free again once the first is gone.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStartIsRefusedAndShowsTheFirst()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString dataFolder = folder.filePath(QStringLiteral("zetra"));
        {
            SingleInstance first(dataFolder);
            QVERIFY(first.claim());
            QSignalSpy asked(&first, &SingleInstance::showRequested);

            // The later start runs beside this loop, which the first one answers from.
            std::future<std::pair<bool, bool>> later = std::async(std::launch::async, [dataFolder] {
                SingleInstance second(dataFolder);
                const bool claimed = second.claim();
                return std::make_pair(claimed, !claimed && second.askHolderToShow(5000));
            });
            QTRY_VERIFY_WITH_TIMEOUT(later.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                                     10000);
            const auto [claimed, shown] = later.get();
            QVERIFY(!claimed);
            QVERIFY(shown);
            QCOMPARE(asked.count(), 1);
            QCOMPARE(SingleInstance(dataFolder).holderProcessId(), QCoreApplication::applicationPid());

            // Another folder is another user's program.
            SingleInstance elsewhere(folder.filePath(QStringLiteral("other")));
            QVERIFY(elsewhere.claim());
        }
        SingleInstance next(dataFolder);
        QVERIFY(next.claim());
        // Nobody holds the folder of a program that ended: nothing answers.
        QVERIFY(!SingleInstance(folder.filePath(QStringLiteral("unused"))).askHolderToShow(200));
    }
};
