#include "CorvaneApp/Shell/OnlineNotesParts.hpp"

#include <QDBusConnection>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "CorvaneApp/Meetings/NotesWriting/StoredNotesRules.hpp"
#include "CorvaneApp/Meetings/OnlineNotes/OnlineNotesCredential.hpp"
#include "CorvaneApp/Meetings/OnlineNotes/OnlineNotesService.hpp"
#include "CorvaneApp/Meetings/OnlineNotes/OnlineNotesTransport.hpp"
#include "CorvaneApp/Meetings/Recordings/RecordingReplay.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Settings/Pages/General/InstallRules/InstallLayout.hpp"
#include "CorvaneApp/Settings/Pages/Voice/VoicePageRules/VoicePageRules.hpp"
#include "Platform/Network/NetworkControls.hpp"
#include "Platform/SessionEnd/SleepWatch.hpp"
#include "Platform/TextLanguage/Cld2TextLanguage.hpp"
#include "Text/Localization.hpp"

namespace corvane {

OnlineNotesParts::OnlineNotesParts(Hooks hooks)
    : languages_(std::make_shared<Cld2TextLanguage>()), address_(InstallLayout::infoValue("CVNotesServiceAddress")) {
    OnlineNotesService::Services services;
    services.defaults = hooks.defaults;
    services.clock = hooks.clock;
    services.log = hooks.log;
    services.reader = languages_->reader();
    services.timeZone = RecordingReplay::timeZone();
    // Saved pages carry the names given to the voices, as the controller's do.
    services.rules = std::make_shared<StoredNotesRules>();
    auto transport = std::make_shared<OnlineNotesTransport>(*hooks.network);
    services.transport = [transport](const std::string& prompt, const std::string& endpoint, const std::string& token,
                                     std::function<void(OnlineNotes::Reply)> done) {
        transport->send(prompt, endpoint, token, std::move(done));
    };
    service_ = std::make_unique<OnlineNotesService>(std::move(services));
    // The address as the build names it: an http one still pairs with the credential, so the route
    // says there is no server rather than no credential; only https ever counts as a server.
    service_->hasServer = [this] { return VoicePageRules::namesNotesService(address_); };
    service_->access = [this]() -> std::optional<OnlineNotesService::Access> {
        if (!address_ || !token_) return std::nullopt;
        return OnlineNotesService::Access{*address_, *token_};
    };
    service_->refreshAccess = [this](std::function<void()> then) { lookUpCredential(std::move(then)); };
    service_->askChoice = [](std::function<void(bool)> answer) { askWhereNotesGo(std::move(answer)); };
    if (hooks.sleep)
        QObject::connect(hooks.sleep, &SleepWatch::wokeUp, service_.get(),
                         [service = service_.get()] { service->wokeUp(); });
}

OnlineNotesParts::~OnlineNotesParts() = default;

// A call's words leave the computer only when the person says so: the question comes the first
// time a call's notes could go, and staying here is the default button (Enter, Escape).
void OnlineNotesParts::askWhereNotesGo(std::function<void(bool)> answer) {
    auto* box = new QMessageBox(QMessageBox::Question, QString::fromStdString(l10n::tr("Write notes online?")),
                                QString::fromStdString(l10n::tr(
                                    "To write this call's notes online, Corvane sends its transcript to the notes "
                                    "service. Otherwise the notes are written on this computer. You can change this "
                                    "later with Write notes online in Settings › Voice.")),
                                QMessageBox::NoButton);
    auto* online = box->addButton(QString::fromStdString(l10n::tr("Write Online")), QMessageBox::AcceptRole);
    auto* here = box->addButton(QString::fromStdString(l10n::tr("Keep on This Computer")), QMessageBox::RejectRole);
    online->setAccessibleName(online->text());
    here->setAccessibleName(here->text());
    box->setDefaultButton(here);
    box->setEscapeButton(here);
    box->setAccessibleName(box->windowTitle());
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, online, answer = std::move(answer)] { answer(box->clickedButton() == online); });
    box->open();
}

void OnlineNotesParts::lookUpCredential(std::function<void()> then) {
    // Without a server in this build the keyring is never asked.
    if (!address_) return then();
    waiting_.push_back(std::move(then));
    // One lookup at a time: every caller meanwhile is answered by it, or by its time limit.
    if (!lookingUp_) {
        lookingUp_ = true;
        ++lookups_;
        BlockingWork::run(
            service_.get(), [] { return OnlineNotesCredential::lookUp(); },
            [this](std::optional<std::string> token) {
                token_ = std::move(token);
                lookingUp_ = false;
                lookedUp();
            });
    }
    QTimer::singleShot(lookUpLimitMilliseconds, service_.get(), [this, lookup = lookups_] {
        if (lookingUp_ && lookup == lookups_) lookedUp();
    });
}

void OnlineNotesParts::lookedUp() {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& then : waiting) then();
}

void OnlineNotesParts::start() {
    if (!service_->isOn()) return;
    network_ = std::make_unique<NetworkControls>(QDBusConnection::systemBus());
    NetworkControls* network = network_.get();
    service_->watchPath = [network](std::function<void(bool)> update) {
        network->watchPath([update = std::move(update)](NetworkStatus status) { update(status.isSatisfied); });
    };
    OnlineNotesService* service = service_.get();
    lookUpCredential([service] { service->start(); });
}

}  // namespace corvane
