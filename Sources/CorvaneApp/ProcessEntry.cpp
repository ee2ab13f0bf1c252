#include "ProcessEntry.hpp"

#include "AppLanguage.hpp"
#include "AppRuntime.hpp"
#include "BrokenPipeGuard.hpp"
#include "Defaults/DefaultsStore.hpp"
#include "LaunchOptions.hpp"
#include "Log.hpp"
#include "OwnerLogs.hpp"
#include "QuitSignals.hpp"
#include "Updates/WhatsNewLaunch.hpp"
#include "Version.hpp"

#include <QApplication>

#include <string>
#include <vector>

namespace corvane {

int ProcessEntry::main(int argc, char** argv) {
    LaunchOptions::setArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    OwnerLogs::gate.store(true);
    BrokenPipeGuard::install(BrokenPipeGuard::standardLog());
    if (printWhatsNewHtmlIfAsked(argc, argv)) return 0;
    AppLanguages::apply(DefaultsStore::standard());
    // The recording replay joins here, before the application, when it exists.
    return runApplication(argc, argv);
}

int ProcessEntry::runApplication(int& argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
    // The application lives in the tray and the island: closing a window is not quitting.
    QApplication::setQuitOnLastWindowClosed(false);

    QuitSignals quitSignals;
    std::unique_ptr<AppRuntime> runtime = AppRuntime::launch();
    if (!runtime) return 0;  // another instance runs; it is brought forward by the shell
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [&runtime] { runtime->willTerminate(); });

    Log::app().notice("Corvane " + std::string(kVersion) + " is running");
    int status = QApplication::exec();
    runtime.reset();
    return status;
}

}  // namespace corvane
