#include "Application.h"
#include "Clock.h"
#include "Data.h"
#include "DemoRig.h"
#include "IniFile.h"
#include "Main.h"
#include "NoBridgeLibrary.h"
#include "QtPrompts.h"

#include <QCommandLineParser>
#include <memory>

namespace {

// The bridge library of this platform: the simulated bench, or the real chip.
struct Bridge
{
    std::unique_ptr<DemoRig> demo;
    std::unique_ptr<BridgeLibrary> real;
    BridgeLibrary& library() { return demo ? static_cast<BridgeLibrary&>(demo->bridge) : *real; }
};

} // namespace

int main(int argc, char** argv)
{
    ZetraApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(ZetraApplication::kTitle);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption simulator(QStringLiteral("simulator"),
                                       QStringLiteral("Работать с имитатором датчика вместо USB."));
    parser.addOption(simulator);
    parser.process(app);

    SystemClock clock;
    Bridge bridge;
    if (parser.isSet(simulator))
        bridge.demo = std::make_unique<DemoRig>(clock, quint32(QDateTime::currentMSecsSinceEpoch()));
    else
        bridge.real = std::make_unique<NoBridgeLibrary>();

    QtPrompts prompts;
    app.setPrompts(&prompts);

    // The data module first: the main window reads its settings file when it is shown.
    TDM dm(bridge.library(), prompts, clock, IniFile::besideExecutable());
    // A failed open asks to end; the loop may not run yet, so the request waits in the queue.
    QObject::connect(&dm, &TDM::terminateRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    TFormMain form(dm, prompts);
    prompts.setParentWindow(&form);
    form.show();
    const int code = app.exec();
    app.setPrompts(nullptr);
    return code;
}
