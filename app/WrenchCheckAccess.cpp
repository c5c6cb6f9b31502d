/*
 * Two signal connections tie the wrench-check window to the main form. Each handler finds its
 * window among the form's children, so no pointer is kept here.
 */
#include "app/WrenchCheckAccess.h"

#include "app/Main.h"
#include "app/PlacementKeeper.h"
#include "history/HistoryWindow.h"
#include "results/ResultsWriter.h"
#include "station/FrameTst.h"
#include "wrench/view/WrenchCheckWindow.h"

#include <QAccessible>

void attachWrenchCheck(TFormMain& form, IniFile& ini, const QString& storeFileName, ResultsWriter* writer,
                       const QString& stationName, Prompts& prompts,
                       std::function<void(bool firstPeak, double targetNm)> playTool)
{
    QAccessible::installFactory(&toolWindowAccessible);
    // Both names are copied now; `ini` and `prompts` are held by reference and must outlive this
    // connection, which ends with the form.
    QObject::connect(form.FrmTst1, &TFrmTst::WrenchCheckRequested, &form,
                     [&form, &ini, storeFileName, writer, stationName, &prompts, playTool] {
                         auto* window = form.findChild<WrenchCheckWindow*>();
                         if (!window) {
                             window = new WrenchCheckWindow(form.FrmTst1->control(), prompts, ini,
                                                            storeFileName, writer, stationName, &form);
                             new PlacementKeeper(*window, ini, QStringLiteral("WrenchCheckWindow"), prompts);
                             // Connected only on creation: repeating it at each request would call
                             // `playTool` several times per change. An empty function would throw
                             // when called.
                             if (playTool)
                                 QObject::connect(window, &WrenchCheckWindow::targetChanged, &form, playTool);
                         }
                         window->showWindow();
                     });
    if (writer)
        QObject::connect(writer, &ResultsWriter::checkStored, &form, [&form] {
            // Looked up at each signal, since the archive may be made after this connection.
            if (auto* archive = form.findChild<HistoryWindow*>())
                archive->refreshChecks();
        });
}
