#pragma once

#include "history/HistoryTableModel.h"
#include "history/HistoryWindow.h"
#include "tests/history/HistoryFixture.h"
#include "tests/station/StationFixture.h"
#include "tests/support/LocaleScope.h"

#include <QDateEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <memory>

// The archive window over a small store, beside a station whose loaded-journal view it fills. Its boxes
// go to the station's scripted prompts unless the test gives it prompts of its own.
struct HistoryWindowRig
{
    const LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    HistoryFixture store;
    StationFixture station;
    std::unique_ptr<HistoryWindow> window;

    void open(Prompts* prompts = nullptr)
    {
        window = std::make_unique<HistoryWindow>(store.file, station.st->station(),
                                                 prompts ? *prompts : station.prompts);
        window->edTo->setDate(HistoryFixture::day());
        window->edFrom->setDate(HistoryFixture::day());
        window->refresh();
    }
    // Shown as the operator sees it, the list laid out and painted.
    void show()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // "Экспорт CSV…" into a file: how many tightenings the window says it wrote.
    int exported()
    {
        const QString file = station.dir.filePath("archive.csv");
        station.prompts.answers = {file};
        window->bbExportCsv->click();
        const QString said = station.prompts.texts().value(station.prompts.texts().size() - 1);
        static const QRegularExpression written(QStringLiteral("^Затяжек записано: (\\d+), файл: "));
        const QRegularExpressionMatch m = written.match(said);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // "Открыть как журнал": how many rows the station's journal then holds.
    int opened()
    {
        window->bbOpenJournal->click();
        return station.st->station().JournalLoaded ? int(journal().size()) : -1;
    }
    void select(std::initializer_list<int> rows)
    {
        QItemSelectionModel* s = window->vwRows->selectionModel();
        s->clearSelection();
        for (int row : rows)
            s->select(window->model().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList journal() const
    {
        QStringList out;
        for (const JournalRow& r : station.st->station().journal().rows())
            out << r.value;
        return out;
    }
};
