#include "CorvaneApp/Shell/ProcessEntry.hpp"

#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "CorvaneApp/Diagnostics/StateGallery/StateGallery.hpp"
#include "CorvaneApp/DropWork/DropWorkBudget.hpp"
#include "CorvaneApp/Meetings/Recordings/RecordingReplay.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "CorvaneApp/Services/LanguageRules/AppLanguage.hpp"
#include "CorvaneApp/Services/LaunchRules/BrokenPipeGuard.hpp"
#include "CorvaneApp/Services/LaunchRules/DisplaySession.hpp"
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Shell/AppDelegate.hpp"
#include "CorvaneApp/Shell/LocalModelParts.hpp"
#include "CorvaneApp/Shell/QuitSignals.hpp"
#include "CorvaneApp/Shell/ReplayNotesParts.hpp"
#include "CorvaneApp/Views/WhatsNewRules/WhatsNewLaunch.hpp"
#include "Foundation/BackgroundWork.hpp"
#include "Foundation/Log.hpp"
#include "Foundation/Version.hpp"
#include "IslandKit/Theme/AccessiblePopups.hpp"
#include "IslandKit/Theme/WindowLook.hpp"
#include "Platform/Accessibility/AtspiDevicePixels.hpp"
#include "Platform/Appearance/DesktopSchemeWatch.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

// How long the end of the program waits for threads that nobody joins (a decoder's teardown takes
// well under a second).
constexpr std::chrono::milliseconds kBackgroundWorkAtExit{4000};

}  // namespace

int ProcessEntry::main(int argc, char** argv) {
    // Fixed thresholds for the C library's allocator, before any thread runs. Left to itself, it
    // raises its threshold for mapping a block of its own to the size of each large block freed
    // (up to 32 MB) and the free space it keeps atop each thread's arena to twice that: the speech
    // models and torch's tensors raise both to tens of megabytes, and then every arena of the
    // call's threads keeps its freed top for good (malloc_trim gives back only the main arena's).
    // So blocks from a megabyte on are mapped of their own and unmapped when freed, and an arena
    // gives back a free top over 128 kB.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 128 << 10);
    LaunchOptions::setArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    // The one gate of the diagnostic files, for the whole run.
    OwnerLogs ownerLogs;
    ownerLogs.open();
    // What only prints and ends carries on past a closed pipe too, but writes no log into a home
    // that may not have held anything of the program before.
    BrokenPipeGuard::install(std::nullopt);
    if (printWhatsNewHtmlIfAsked(argc, argv)) return 0;
    AppLanguages::apply(DefaultsStore::standard());
    // The usage, the version and a refused option end the process here, before any display is
    // opened: they work without one.
    const LaunchCommand command = LaunchCommand::read(LaunchOptions::arguments());
    switch (command.action) {
        case LaunchCommand::Action::help:
            std::fputs(LaunchCommand::usage().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case LaunchCommand::Action::version:
            // The same label as Settings and the support report show.
            std::fputs(LaunchCommand::versionLine(SettingsModel::versionLabel()).c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case LaunchCommand::Action::unknownOption:
            std::fputs((LaunchCommand::unknownLine(command.option) + LaunchCommand::usage()).c_str(), stderr);
            return LaunchCommand::kUsageError;
        case LaunchCommand::Action::run:
            break;
    }
    BrokenPipeGuard::install(BrokenPipeGuard::standardLog());
    // A recording read from the command line needs no display: it runs before any application.
    if (const auto replay = RecordingReplay::requested(LaunchOptions::arguments()))
        return RecordingReplay::run(*replay, argc, argv, DefaultsStore::standard(),
                                    [](RecordingReader::Services& services, RecordingReader::Log log) {
                                        // The replay's one local model client, kept as long as its notes writer.
                                        struct Replay {
                                            LocalModelParts local{DefaultsStore::standard()};
                                            ReplayNotesParts notes{local};
                                        };
                                        auto replay = std::make_shared<Replay>();
                                        replay->notes.give(services, std::move(log));
                                        return std::shared_ptr<void>(replay);
                                    });
    return runApplication(argc, argv, ownerLogs);
}

int ProcessEntry::runApplication(int& argc, char** argv, const OwnerLogs& ownerLogs) {
    // A gallery export renders off screen, so it runs without a display too.
    StateGallery::prepareLaunch(std::vector<std::string>(argv, argv + argc));
    switch (DisplaySession::decideFromEnvironment()) {
        case DisplaySession::Action::keep:
            break;
        case DisplaySession::Action::useX11:
            // Under a Wayland desktop the toolkit would pick Wayland; XWayland serves an X11 client.
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            break;
        case DisplaySession::Action::refuse:
            std::fputs(DisplaySession::refusalLine().c_str(), stderr);
            return DisplaySession::kNoX11Status;
    }
    // The island repaints small parts often (the closed island's wave at each new level). Drawn
    // through X shared memory, every frame waits for the server's word that it has read the
    // segment, which woke the program twice more a frame; sent in the request itself, the closed
    // island with music playing woke 30 times a second instead of 34 and the open one 24 instead
    // of 98, at less processor time. A person's own setting of the variable stands.
    ::setenv("QT_XCB_NO_MITSHM", "1", 0);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
    // The application lives in the tray and the island: closing a window is not quitting.
    QApplication::setQuitOnLastWindowClosed(false);
    AccessiblePopups::install();
    AtspiDevicePixels::install();
    // Alerts, file dialogs and the tray's menus have no look of their own: they follow the
    // desktop's scheme, also when it changes while the program runs. A gallery export draws the
    // same pictures on any desktop.
    std::unique_ptr<DesktopSchemeWatch> desktopScheme;
    const auto gallery = StateGallery::requested(std::vector<std::string>(argv, argv + argc));
    if (!gallery || !std::holds_alternative<StateGallery::Export>(*gallery)) {
        desktopScheme = std::make_unique<DesktopSchemeWatch>();
        WindowLook::followDesktop(desktopScheme->prefersDark());
        QObject::connect(desktopScheme.get(), &DesktopSchemeWatch::changed,
                         [](bool dark) { WindowLook::followDesktop(dark); });
    }

    QuitSignals quitSignals;
    int status = 0;
    {
        // The delegate makes and holds every model in the launch order; it goes (and the bridge with
        // it) before the application object.
        AppDelegate delegate(DefaultsStore::standard(), ownerLogs);
        // Another instance runs: this launch was handed to it, and this process ends.
        if (!delegate.start()) return delegate.handOverStatus();
        QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                         [&delegate] { delegate.saveBeforeQuit(); });
        // The pool is waited for at the end: a drop-box job still running stops at its next step.
        QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { DropWork::abandonAll(); });

        // A gallery launch is no running instance of the program.
        if (!gallery) Log::app().notice("Corvane " + std::string(kVersion) + " is running");
        status = QApplication::exec();
    }
    // The models are gone, but a decoder they let go of may still be freeing itself on a thread of
    // its own and post its end to the application object: leaving now would tear the program down
    // under it.
    if (!BackgroundWork::waitForAll(kBackgroundWorkAtExit)) {
        Log::app().error(std::to_string(BackgroundWork::running()) +
                         " background thread(s) still running at exit; ending without the teardown");
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}

}  // namespace corvane
