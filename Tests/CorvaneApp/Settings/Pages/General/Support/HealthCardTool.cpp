// The health card on a real desktop, built from this computer's live facts: the permission probe,
// the agents' hooks under HOME and the updater. "Copy a report for support" leaves the report on
// the clipboard, which the program keeps while its window is open. It prints the copy button's
// place in its window, so a script can press it, and each copy's text.
#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Pages/General/Support/DiagnosticsHealthView.hpp"
#include "CorvaneApp/Settings/Pages/General/Support/SupportDiagnostics.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionSnapshot.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Updates/UpdaterModel.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Permissions/PermissionProbe.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    l10n::setUp();
    DefaultsStore defaults(DefaultsStore::standardFile());
    const auto probe = PermissionProbe::make();
    const PermissionFacts facts =
        PermissionFacts::read(PermissionSnapshot::read(*probe), nullptr, std::nullopt, defaults);
    SettingsModel settings;
    settings.refresh();
    UpdaterModel updater;
    const DiagnosticsReport report = SupportDiagnostics::report(settings, &updater, {}, facts);
    const std::string text = DiagnosticsFormatter::text(report);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Corvane health card"));
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Theme::ground());
    window.setPalette(palette);
    auto* card = new DiagnosticsHealthView(
        DiagnosticsHealth::from(report), QString::fromStdString(DiagnosticsFormatter::machineLine(report)),
        [&text] {
            SupportDiagnostics::copy(text, nullptr);
            std::printf("copied\n%s\nend of copy\n", text.c_str());
            std::fflush(stdout);
        },
        [](DiagnosticsHealth::Remedy remedy) {
            std::printf("open remedy %d\n", static_cast<int>(remedy));
            std::fflush(stdout);
        });
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(card);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    card->setFixedWidth(520);
    window.show();
    QTimer::singleShot(0, &window, [card, &window] {
        const QPoint centre = card->copyButton()->mapTo(&window, card->copyButton()->rect().center());
        std::printf("headline %s\ncopy button in window at %d %d\n", card->headline().toStdString().c_str(), centre.x(),
                    centre.y());
        std::fflush(stdout);
    });
    return app.exec();
}
