/*
 * Ties the station, the archive window and the results writer together through signals. The window
 * is looked up among the form's children on each signal, so no pointer to it is kept here.
 */
#include "app/HistoryAccess.h"

#include "app/Main.h"
#include "app/PlacementKeeper.h"
#include "history/HistoryWindow.h"
#include "results/ResultsWriter.h"
#include "station/FrameTst.h"

#include <QAccessible>

void attachHistory(TFormMain& form, IniFile& ini, const QString& storeFileName, ResultsWriter* writer,
                   Prompts& prompts)
{
    QAccessible::installFactory(&toolWindowAccessible);
    QObject::connect(form.FrmTst1, &TFrmTst::HistoryRequested, &form, [&form, &ini, storeFileName, &prompts] {
        auto* window = form.findChild<HistoryWindow*>();
        if (!window) {
            window = new HistoryWindow(storeFileName, form.FrmTst1->station(), prompts, &form);
            // Made before showArchive, as it places the window at its first show event; the window
            // owns it.
            new PlacementKeeper(*window, ini, QStringLiteral("HistoryWindow"), prompts);
            // The station draws the journal itself; the main window comes up with it.
            QObject::connect(window, &HistoryWindow::journalOpened, &form, [&form] {
                form.activateWindow();
                form.raise();
            });
        }
        window->showArchive();
    });
    if (writer)
        QObject::connect(writer, &ResultsWriter::stored, &form, [&form] {
            // Before the first archive request there is no window, and the signal is ignored.
            if (auto* archive = form.findChild<HistoryWindow*>())
                archive->tighteningStored();
        });
}
