#include "app/WrenchCheckAccess.h"

#include "app/Main.h"
#include "app/PlacementKeeper.h"
#include "history/HistoryWindow.h"
#include "results/ResultsWriter.h"
#include "station/FrameTst.h"
#include "wrench/view/WrenchCheckWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// The check is a window to screen readers and UI automation, named by its title; Qt's own interface for
// a plain top-level QWidget announces it as a nameless client area ("filler").
QAccessibleInterface* checkWindowAccessible(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (className != QLatin1String("WrenchCheckWindow") || !widget || !widget->isWindow())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void attachWrenchCheck(TFormMain& form, IniFile& ini, const QString& storeFileName, ResultsWriter* writer,
                       const QString& stationName, Prompts& prompts,
                       std::function<void(bool firstPeak, double targetNm)> playTool)
{
    QAccessible::installFactory(&checkWindowAccessible);
    QObject::connect(form.FrmTst1, &TFrmTst::WrenchCheckRequested, &form,
                     [&form, &ini, storeFileName, writer, stationName, &prompts, playTool] {
                         auto* window = form.findChild<WrenchCheckWindow*>();
                         if (!window) {
                             window = new WrenchCheckWindow(*form.FrmTst1, prompts, ini, storeFileName,
                                                            writer, stationName, &form);
                             new PlacementKeeper(*window, ini, QStringLiteral("WrenchCheckWindow"), prompts);
                             if (playTool)
                                 QObject::connect(window, &WrenchCheckWindow::targetChanged, &form, playTool);
                         }
                         window->showWindow();
                     });
    if (writer)
        QObject::connect(writer, &ResultsWriter::checkStored, &form, [&form] {
            if (auto* archive = form.findChild<HistoryWindow*>())
                archive->refreshChecks();
        });
}
