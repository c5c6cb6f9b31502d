#include "app/HistoryAccess.h"

#include "app/Main.h"
#include "common/Guard.h"
#include "history/HistoryWindow.h"
#include "station/FrameTst.h"

#include <QPointer>

void attachHistory(TFormMain& form, const QString& storeFileName, Prompts& prompts)
{
    QObject::connect(form.FrmTst1, &TFrmTst::HistoryRequested, &form, [&form, storeFileName, &prompts] {
        auto* window = form.findChild<HistoryWindow*>();
        if (!window) {
            window = new HistoryWindow(storeFileName, form.FrmTst1->station(), prompts, &form);
            QObject::connect(window, &HistoryWindow::journalOpened, &form, [&form, &prompts] {
                guarded(prompts, [&form] { form.FrmTst1->PCalcJournal(); });
                form.activateWindow();
                form.raise();
            });
        }
        window->showArchive();
    });
}
