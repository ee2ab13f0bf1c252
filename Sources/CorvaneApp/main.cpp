#include "Localization.hpp"
#include "Version.hpp"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    corvane::l10n::setUp();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QString::fromUtf8(corvane::kVersion));
    QApplication::setQuitOnLastWindowClosed(false);
    // The shell arrives with its issue; until then the application starts and quits cleanly.
    QTimer::singleShot(0, &app, &QApplication::quit);
    return QApplication::exec();
}
