// The one place that fixes the order in which the program comes up and goes
// down; each step is a small function of its own below.
#include "app/startup.h"

#include "app/browser_proxy.h"
#include "app/call_gate.h"
#include "app/command_line.h"
#include "app/crash_recovery.h"
#include "app/log.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/opengl_setup.h"
#include "app/plain_text_rule.h"
#include "app/process_priority_setting.h"
#include "app/qt_settings_files.h"
#include "app/single_instance.h"
#include "app/startup_hooks.h"
#include "app/test_hooks.h"
#include "app/version.h"
#include "app/window_placement.h"
#include "model/beside_gui.h"
#include "model/folders.h"
#include "model/free_beside.h"
#include "model/presets.h"
#include "model/store.h"
#include "platform/cpu_set.h"
#include "platform/cpu_times.h"
#include "platform/display_loss.h"
#include "platform/end_watchdog.h"
#include "platform/local_time.h"
#include "platform/memory_return.h"
#include "platform/process_priority.h"
#include "platform/quit_signals.h"
#include "platform/unjoined_work.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

namespace kvn {

namespace {
void nameApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Kavren"));
    QApplication::setOrganizationName(QStringLiteral("Kavren"));
    QApplication::setApplicationVersion(QString::fromLatin1(appVersion()));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (startupHooks().baseStyleSheet)
        app.setStyleSheet(startupHooks().baseStyleSheet());
}

// Ends the process with code 1 on an unknown option or a missing value.
CommandLine processCommandLine(QApplication& app, QCommandLineParser& parser)
{
    addCommandLineOptions(parser);
    parser.process(app);
    CommandLine line = readCommandLine(parser);
    setCommandLine(line);
    if (!line.userData.isEmpty())
        setDataFolderOverride(line.userData);
    return line;
}

void bringToFront(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

// True when a running instance of this data folder took the files: this
// process then ends. Otherwise `server` serves the data folder from now on.
bool handOverToRunningInstance(const CommandLine& line, std::unique_ptr<InstanceServer>& server,
                               const QPointer<QWidget>& mainWindow)
{
    const QString socketPath = instanceSocketPath(dataFolder());
    if (socketPath.isEmpty()) {
        logWarning(QStringLiteral("Single instance: no private run-time folder; running without the check"));
        return false;
    }
    if (forwardToRunningInstance(socketPath, instanceRequest(line.forwardedFiles())))
        return true;
    server = std::make_unique<InstanceServer>();
    if (!server->listen(socketPath))
        return false;  // runs without a server
    QObject::connect(server.get(), &InstanceServer::requestReceived, qApp, [&mainWindow](const QStringList& files) {
        for (const QString& file : files)
            logInfo(QStringLiteral("Second start forwarded: %1").arg(file));
        bringToFront(mainWindow);
        if (!files.isEmpty())
            QTimer::singleShot(0, qApp, [files] { requestOpenFiles(files); });
    });
    return false;
}

void applyTheme(const AppSettings& settings)
{
    if (startupHooks().applyTheme)
        startupHooks().applyTheme(QString::fromStdString(settings.display.theme),
                                  QString::fromStdString(settings.display.previewColour),
                                  QString::fromStdString(settings.display.outputColour));
}

// What must be in force before any window or web page exists; theme and
// priority follow every later settings change too.
void applyEarlySettings(QApplication& app, Store& store)
{
    applyBrowserProxy(store.settings.ext.get());
    applyTheme(store.settings);
    applySwapInterval(store.settings.performance.displayMethod);
    applyProcessPriority(store.settings);
    QObject::connect(&store, &Store::settingsChanged, &app, [&store] { applyProcessPriority(store.settings); });
    QObject::connect(&store, &Store::settingsChanged, &app, [&store] { applyTheme(store.settings); });
}

bool startEngine()
{
    if (!startupHooks().startEngine)
        return true;
    QString error;
    if (startupHooks().startEngine(error))
        return true;
    logCritical(QStringLiteral("Unable to start the video engine: %1").arg(error));
    QMessageBox::critical(nullptr, QStringLiteral("Kavren"),
                          QStringLiteral("Unable to start the video engine:\n%1").arg(error), QMessageBox::Ok);
    return false;
}

std::unique_ptr<QWidget> createMainWindow()
{
    if (!startupHooks().createMainWindow)
        return nullptr;
    return std::unique_ptr<QWidget>(startupHooks().createMainWindow(programContext()));
}

// Basic mode unless the settings ask for the advanced one; the show stays saved.
void chooseStartMode(Store& store)
{
    if (!store.settings.options.startAdvanced)
        store.patch([](ProductionState& show) { show.ui.basic = true; }, false);
}

void placeAndShow(QWidget* window, const AppSettings& settings)
{
    std::optional<QRect> stored;
    const bool storedMaximised = settings.window && settings.window->maximized;
    if (settings.window)
        stored = QRect(settings.window->x, settings.window->y, settings.window->width, settings.window->height);
    showPlaced(window, placeMainWindow(settings.options.rememberWindow, settings.options.startMaximised, stored,
                                       storedMaximised, isOnAnyScreen));
}

// Written in place, without a change signal: the settings save that
// follows carries it.
void rememberWindow(const QWidget* window, AppSettings& settings)
{
    if (!window || !settings.options.rememberWindow)
        return;
    const QRect normal = window->normalGeometry();
    settings.window = WindowGeometry{normal.x(), normal.y(), normal.width(), normal.height(), window->isMaximized()};
}

// The display is gone and the process ends now: the files a normal end
// writes are written, nothing that needs a window is done. This may run
// inside Qt's message handler (xcb's last warning), hence logBesideQt.
void saveForAbruptEnd(Store& store, const char* reason)
{
    logBesideQt(QtCriticalMsg, QStringLiteral("%1: the settings and the Last Preset are saved, and Kavren ends")
                                   .arg(QString::fromUtf8(reason)));
    removeRunningMarker();
    Presets::instance().waitForSaves();
    Presets::instance().saveLastIfChanged();
    store.save();
    flushLogFile();  // the process ends with _exit: no exit handler writes the queue
}

// How long the end may take once the work is saved, before its watchdog
// ends the process.
constexpr std::chrono::milliseconds kEndAfterSaveMs{3000};

// A test's stand-in for a library whose clean-up never lets the end go
// (hook "quit.holdEnd" with "1"): the end then waits here for good, and only
// its watchdog ends the process.
std::atomic<bool> endHeld{false};
[[maybe_unused]] const bool endHoldHook = registerTestHook("quit.holdEnd", [](const std::string& arg) {
    endHeld = arg == "1";
    return std::string("ok");
});

void holdEndForTest()
{
    while (endHeld.load())
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

void startTestHarness(QWidget* mainWindow, const CommandLine& line)
{
    if (startupHooks().startTestApi)
        startupHooks().startTestApi(programContext(), mainWindow, line.snapshot, line.eval, line.evalWaitMs,
                                    line.quitAfterSnapshot);
}
}  // namespace

// Whether app.exec() has begun: quit() means nothing before.
static bool mainLoopRunning = false;

int runKavren(int argc, char** argv)
{
    // The set is read before any thread (ours or a library's) exists.
    keepThreadsInCpuSet();
    tuneAllocator();  // before any thread has an arena of its own
    settleTimeZone();  // before any thread stamps a log line
    ignoreBrokenPipes();
    prepareOpenGl();
    auto app = std::make_unique<QApplication>(argc, argv);
    installPlainTextRule(*app);  // before any window: texts from outside are never read as HTML
    freeLargeValuesBeside();
    // Ctrl+C and SIGTERM quit through the event loop, so shutdown runs in
    // order; nobody may be at the window to answer the closing questions,
    // and unsaved work lives on in the Last Preset. Before the main loop
    // runs, quit() is ignored: a start-up box (the engine's error, seen or
    // not) is left with every loop instead.
    installQuitSignals(app.get(), [] {
        if (mainLoopRunning)
            requestSaveAndQuit();
        else
            QCoreApplication::exit(1);
    });
    // The caption-button filter acts on Windows messages only: on Linux
    // there is nothing to install, whatever KVN_CAPTION_FILTER says.
    std::setlocale(LC_NUMERIC, "C");
    installRuntimeTimers();
    nameApplication(*app);
    setAsideQtSettingsThatAreNoFiles();
    auto parser = std::make_unique<QCommandLineParser>();
    const CommandLine line = processCommandLine(*app, *parser);
    openLogFile();
    qInfo("Data folder: %s", qPrintable(QDir::toNativeSeparators(dataFolder())));
    if (cpuSetNarrowed())
        qInfo("CPU set: processors %s of %d; codecs and pools run %d threads", cpuListText(startCpuSet()).c_str(),
              hardwareThreads(), usableThreads());
    Store& store = Store::instance();
    store.load();
    applyEarlySettings(*app, store);

    std::unique_ptr<InstanceServer> server;
    QPointer<QWidget> mainWindowRef;
    if (!store.settings.options.multipleInstances && handOverToRunningInstance(line, server, mainWindowRef))
        return 0;
    // A harness run is known from its command line: the seams honoured only
    // while the harness runs (the GPU's vendor text among them) are read as
    // the engine starts, before the script does.
    if (startupHooks().startTestApi && (!line.snapshot.isEmpty() || !line.eval.isEmpty()))
        setHarnessRunning(true);
    if (!startEngine())
        return 1;
    runModules();
    Presets::instance().init(programContext().functions);
    std::unique_ptr<QWidget> mainWindow = createMainWindow();
    mainWindowRef = mainWindow.get();
    chooseStartMode(store);
    if (mainWindow)
        placeAndShow(mainWindow.get(), store.settings);
    runCrashRecovery(line, app.get());
    if (startupHooks().installFileOpenFilter)
        startupHooks().installFileOpenFilter();
    startTestHarness(mainWindow.get(), line);
    if (isatty(STDIN_FILENO))
        qInfo("Running: press Ctrl+C (or send SIGTERM) to stop.");

    installDisplayLossGuard(app.get(), [&store](const char* reason) { saveForAbruptEnd(store, reason); });
    mainLoopRunning = true;
    const int result = app->exec();
    markOrderlyEnd();
    // A large file still being read (a preset, an import) is given up: the
    // show it would make is never installed, and the quit does not wait
    // for its parse.
    stopReaders(2000);

    removeRunningMarker();
    rememberWindow(mainWindow.get(), store.settings);
    Presets::instance().finishSaves();
    Presets::instance().saveLastIfChanged();
    if (startupHooks().shutdownEngine)
        startupHooks().shutdownEngine();
    store.save();
    // The work is saved: whatever a library's clean-up does from here (a web
    // engine's thread once held the end for 20 minutes), the process ends.
    flushLogFile();
    endProcessWithin(kEndAfterSaveMs, result);
    holdEndForTest();
    mainWindow.reset();
    server.reset();
    parser.reset();
    app.reset();
    if (unjoinedWorkRunning()) {
        // A library's clean-up would wait for a thread still inside it, or
        // free what that thread still reads.
        logInfo(QStringLiteral("A device list or the text recognition probe still had no answer: Kavren ends "
                               "without waiting for it"));
        flushLogFile();
        std::fflush(nullptr);
        ::_exit(result);
    }
    return result;
}

}  // namespace kvn
