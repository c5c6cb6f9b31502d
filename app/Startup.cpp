#include "app/Application.h"
#include "common/Clock.h"
#include "link/Data.h"
#include "link/sim/DemoRig.h"
#include "common/IniFile.h"
#include "app/Main.h"
#include "app/QtPrompts.h"
#if defined(ZETRA_BRIDGE_LIBUSB)
#include "link/usb/UsbBridgeLibrary.h"
#elif defined(ZETRA_BRIDGE_VENDOR_DLL)
#include "link/win/DllBridgeLibrary.h"
#else
#include "link/NoBridgeLibrary.h"
#endif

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

// The real chip as this platform reaches it: directly over USB on Linux, through the chip maker's
// library on Windows, and not at all elsewhere.
std::unique_ptr<BridgeLibrary> makeRealBridge()
{
#if defined(ZETRA_BRIDGE_LIBUSB)
    return std::make_unique<UsbBridgeLibrary>();
#elif defined(ZETRA_BRIDGE_VENDOR_DLL)
    return std::make_unique<DllBridgeLibrary>();
#else
    return std::make_unique<NoBridgeLibrary>();
#endif
}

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
        bridge.real = makeRealBridge();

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
