#include "app/Application.h"
#include "app/HistoryAccess.h"
#include "app/Main.h"
#include "app/QtPrompts.h"
#include "app/SingleInstance.h"
#include "app/StationName.h"
#include "app/WrenchCheckAccess.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/Logging.h"
#include "common/MemoryTuning.h"
#include "link/Data.h"
#include "link/sim/DemoRig.h"
#include "results/PlantUploader.h"
#include "results/ResultsWriter.h"
#include "results/SqliteStore.h"
#include "station/FrameTst.h"
#if defined(ZETRA_BRIDGE_LIBUSB)
#include "link/serial/LinuxBridgeLibrary.h"
#elif defined(ZETRA_BRIDGE_VENDOR_DLL)
#include "link/win/DllBridgeLibrary.h"
#else
#include "link/NoBridgeLibrary.h"
#endif

#include <QCommandLineParser>
#include <QStandardPaths>
#include <memory>

namespace {

// The bridge library of this platform: the simulated bench, or the real chip.
struct Bridge
{
    std::unique_ptr<DemoRig> demo;
    std::unique_ptr<BridgeLibrary> real;
    BridgeLibrary& library() { return demo ? static_cast<BridgeLibrary&>(demo->bridge) : *real; }
};

// The real chip as this platform reaches it: through the kernel's serial driver on Linux (directly over
// USB where that driver is missing), through the chip maker's library on Windows, not at all elsewhere.
std::unique_ptr<BridgeLibrary> makeRealBridge()
{
#if defined(ZETRA_BRIDGE_LIBUSB)
    return makeLinuxBridge();
#elif defined(ZETRA_BRIDGE_VENDOR_DLL)
    return std::make_unique<DllBridgeLibrary>();
#else
    return std::make_unique<NoBridgeLibrary>();
#endif
}

// The program's options. The same parser answers --help and --version before the window system is
// started and reads the rest after.
struct CommandLine
{
    CommandLine()
        : help(parser.addHelpOption()), version(parser.addVersionOption()),
          simulator(QStringLiteral("simulator"), QStringLiteral("Работать с имитатором датчика вместо USB."))
    {
        parser.setApplicationDescription(ZetraApplication::kTitle);
        parser.addOption(simulator);
    }

    QCommandLineParser parser;
    const QCommandLineOption help;
    const QCommandLineOption version;
    const QCommandLineOption simulator;
};

// Answers --help and --version, and ends the program when it did. A GUI application object aborts
// when there is no display (a shell over SSH), and these need none.
void answerWithoutWindows(int& argc, char** argv)
{
    const QCoreApplication core(argc, argv);
    ZetraApplication::setIdentity();
    CommandLine commandLine;
    QCommandLineParser& parser = commandLine.parser;
    // The window system's own options (-platform, -display) are unknown here: the full parse after
    // the application object has taken them out reports what is really wrong.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(commandLine.version))
        parser.showVersion();
    if (parser.isSet(commandLine.help))
        parser.showHelp();
    if (parser.isSet(QStringLiteral("help-all")))
        parser.process(QCoreApplication::arguments());
}

// [Results] PlantHost, PlantPort, PlantDatabase, PlantUser or PlantService. No password: libpq reads it
// from its own password or service file.
PlantServer plantServer(const IniFile& ini)
{
    const QString section = QStringLiteral("Results");
    PlantServer server;
    server.host = ini.readString(section, QStringLiteral("PlantHost"), QString());
    server.port = ini.readInteger(section, QStringLiteral("PlantPort"), 5432);
    server.database = ini.readString(section, QStringLiteral("PlantDatabase"), QStringLiteral("zetra"));
    server.user = ini.readString(section, QStringLiteral("PlantUser"), QString());
    server.service = ini.readString(section, QStringLiteral("PlantService"), QString());
    return server;
}

} // namespace

int main(int argc, char** argv)
{
    keepLargeBlocksForReuse();
    answerWithoutWindows(argc, argv);
    ZetraApplication app(argc, argv);
    app.installRussianQtTexts();

    CommandLine commandLine;
    commandLine.parser.process(app);

    // Before anything reads the settings or opens the store: they belong to the first program.
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!instance.claim()) {
        const qint64 holder = instance.holderProcessId();
        if (instance.askHolderToShow()) {
            qCWarning(lcApp).noquote()
                << QStringLiteral("Программа уже запущена (процесс %1): показано её окно.").arg(holder);
            return 0;
        }
        QtPrompts prompts;
        prompts.warning(QStringLiteral("Программа уже запущена этим пользователем (процесс %1), а её окно "
                                       "не отвечает. Вторая копия не запускается: она мешала бы первой "
                                       "сохранять результаты и настройки.")
                            .arg(holder));
        return 1;
    }

    SystemClock clock;
    Bridge bridge;
    if (commandLine.parser.isSet(commandLine.simulator))
        bridge.demo = std::make_unique<DemoRig>(clock, quint32(QDateTime::currentMSecsSinceEpoch()));
    else
        bridge.real = makeRealBridge();

    QtPrompts prompts;
    app.setPrompts(&prompts);

    // The data module first: the main window reads its settings file when it is shown.
    TDM dm(bridge.library(), prompts, clock, IniFile::forThisProgram());
    // A failed open asks to end; the loop may not run yet, so the request waits in the queue.
    QObject::connect(&dm, &TDM::terminateRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    // Every recorded tightening is also kept in the station's results store.
    const QString storeFile = SqliteStore::defaultFileName();
    ResultsWriter results(storeFile);
    TFormMain form(dm, prompts);
    QString stationProblem;
    const QString stationName = configuredStationName(*dm.Ini, &stationProblem);
    if (!stationProblem.isEmpty())
        qCWarning(lcApp).noquote() << stationProblem;
    form.FrmTst1->setResultsWriter(&results, stationName);
    // What the store has not taken yet stays noted in the status bar until it is written.
    QObject::connect(&results, &ResultsWriter::unsavedChanged, &form, &TFormMain::showUnsaved);
    // A line of stations also gathers them on a plant server, when the settings name one.
    const PlantServer plant = plantServer(*dm.Ini);
    qint64 waiting = 0;
    QString problem;
    std::unique_ptr<PlantUploader> upload;
    if (plant.configured()) {
        upload = std::make_unique<PlantUploader>(storeFile, plant);
        QObject::connect(&results, &ResultsWriter::opened, upload.get(), &PlantUploader::start);
        QObject::connect(&results, &ResultsWriter::stored, upload.get(), &PlantUploader::poke);
        QObject::connect(upload.get(), &PlantUploader::waitingChanged, &form, [&](qint64 count) {
            waiting = count;
            form.showUpload(waiting, problem);
        });
        QObject::connect(upload.get(), &PlantUploader::problemChanged, &form, [&](const QString& text) {
            problem = text;
            form.showUpload(waiting, problem);
        });
    }
    results.open();
    attachHistory(form, *dm.Ini, storeFile, &results, prompts);
    // On the simulated bench the sensor plays the tool being checked, set to the reading's target.
    std::function<void(bool, double)> playTool;
    if (bridge.demo)
        playTool = [demo = bridge.demo.get()](bool firstPeak, double targetNm) {
            if (targetNm <= 0)
                demo->playBench();
            else
                demo->playWrench(firstPeak ? WrenchProfile::Kind::Click : WrenchProfile::Kind::Indicating,
                                 targetNm);
        };
    attachWrenchCheck(form, *dm.Ini, storeFile, &results, stationName, prompts, playTool);
    prompts.setParentWindow(&form);
    QObject::connect(&instance, &SingleInstance::showRequested, &form, [&form] {
        qCInfo(lcApp) << "a second start asked for the window";
        if (form.isMinimized())
            form.showNormal();
        form.raise();
        form.activateWindow();
    });
    form.show();
    const int code = app.exec();
    app.setPrompts(nullptr);
    return code;
}
