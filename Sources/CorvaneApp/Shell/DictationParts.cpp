#include "CorvaneApp/Shell/DictationParts.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <fstream>

#include "CorvaneApp/Dictation/CleanupService.hpp"
#include "CorvaneApp/Dictation/DictationDiagnostics.hpp"
#include "CorvaneApp/Dictation/DictationModel.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "CorvaneApp/Services/Notifications.hpp"
#include "CorvaneApp/Settings/Pages/Voice/DictationVoiceLink.hpp"
#include "CorvaneApp/Settings/PermissionWatch/DictationPermissions.hpp"
#include "CorvaneApp/SpeechEngine/SpeechEngineOnDemand.hpp"
#include "CorvaneApp/Widgets/Clipboard/CorvaneCopy.hpp"
#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "Platform/Accessibility/FocusProbe.hpp"
#include "Platform/InputWatch/X11GlobalInputWatch.hpp"
#include "Platform/LocalModel/LocalModelServer.hpp"
#include "Platform/SyntheticKeys/PasteService.hpp"
#include "Platform/SyntheticKeys/TypeService.hpp"
#include "Platform/SyntheticKeys/XTestConnection.hpp"

namespace corvane {

namespace {

// Whether dictated text may reach dictation.log, as the launch asked: read once.
bool dictationLogsContentAtLaunch() {
    static const bool once = DictationDiagnostics::logsContent(LaunchOptions::arguments(),
                                                               std::getenv("CORVANE_DICTATION_DEBUG") != nullptr);
    return once;
}

// The model as the permission facts see it.
class ModelPermissions final : public DictationPermissions {
public:
    explicit ModelPermissions(DictationModel& model) : model_(model) {}
    std::optional<HoldKeyFault> holdKeyFault() const override { return model_.holdKeyFault(); }
    bool isEnabled() const override { return model_.isEnabled(); }
    bool canWatchHoldKey() const override { return model_.canWatchHoldKey(); }
    void applyHotkey() override { model_.applyHotkey(); }
    void requestMicrophoneAccess(std::function<void()> done) override {
        model_.requestMicrophoneAccess(std::move(done));
    }

private:
    DictationModel& model_;
};

// The media widget's player, as a hold pauses and resumes it.
class WidgetMusic final : public DictationModel::Music {
public:
    explicit WidgetMusic(MediaWidgetModel& media) : media_(&media) {}
    std::optional<bool> isPlaying() const override {
        if (!media_ || !media_->state()) return std::nullopt;
        return media_->state()->isPlaying;
    }
    void refresh(std::function<void()> done) override {
        if (!media_) return done();
        media_->refresh(std::move(done));
    }
    void togglePlay() override {
        if (media_) media_->send(MediaCommand::togglePlay());
    }

private:
    QPointer<MediaWidgetModel> media_;
};

// The model as the island reads it: the overlay's values, its buttons, and one change signal made
// of the model's four.
class ModelOnIsland final : public IslandDictation {
public:
    // The model tells its listening to the island through this side's callback, which the island
    // controller sets.
    explicit ModelOnIsland(DictationModel& model) : model_(&model) {
        model.onListeningChanged = [this](bool listening) {
            if (onListeningChanged) onListeningChanged(listening);
        };
        model.islandKeyboard = {[this] { return holdsKeyboard && holdsKeyboard(); },
                                [this] {
                                    if (onReleaseKeyboard) onReleaseKeyboard();
                                }};
    }
    ~ModelOnIsland() override {
        if (!model_) return;
        model_->onListeningChanged = nullptr;
        model_->islandKeyboard = {};
    }
    bool showsIndicator() const override { return model_ && model_->showsIndicator(); }
    DictationOverlayValues overlay() const override {
        DictationOverlayValues values;
        if (!model_) return values;
        values.strip = {model_->isListening(),     model_->isFinishing(), model_->route(),
                        model_->destinationName(), model_->liveText(),    model_->inputLevels()};
        values.isCleaning = model_->isCleaning();
        if (const auto& silent = model_->heardNothing())
            values.silent = SilentHoldValues{silent->device, silent->cause};
        values.notice = model_->holdNotice();
        return values;
    }
    void chooseInput() override {
        if (model_) model_->chooseInput();
    }
    void fixHoldNotice() override {
        if (model_) model_->fixHoldNotice();
    }
    void endSilentHold() override {
        if (model_) model_->endSilentHold();
    }
    void observe(QObject* context, std::function<void()> changed) override {
        if (!model_ || !context || !changed) return;
        for (auto signal : {&DictationModel::holdChanged, &DictationModel::liveChanged, &DictationModel::noticeChanged,
                            &DictationModel::indicatorChanged})
            QObject::connect(model_, signal, context, changed);
    }

private:
    QPointer<DictationModel> model_;
};

}  // namespace

DictationParts::DictationParts(Hooks hooks) {
    diagnostics_ = std::make_unique<DictationDiagnostics>(*hooks.ownerLogs, dictationLogsContentAtLaunch());
    auto log = diagnostics_->sink();
    watch_ = std::make_unique<X11GlobalInputWatch>();
    speech_ = hooks.defaults ? std::make_unique<SpeechEngineOnDemand>(PocketSphinxModels::debianRoot(),
                                                                      SpeechEngineOnDemand::Module::installed(),
                                                                      SpeechEngineOnDemand::chosenIn(*hooks.defaults))
                             : std::make_unique<SpeechEngineOnDemand>();
    local_ = hooks.localModel;
    cleanup_ = std::make_unique<CleanupService>(*local_, hooks.drillHidesModel, log);
    auto syntheticKeys = hooks.syntheticKeys ? hooks.syntheticKeys : std::make_shared<XTestConnection>();
    paste_ = PasteService::over(syntheticKeys);
    keys_ = KeyDisplay::over(syntheticKeys);
    QObject* context = QCoreApplication::instance();
    typist_ = std::make_unique<TypeService>(
        *keys_, [context](int ms, std::function<void()> run) { QTimer::singleShot(ms, context, std::move(run)); }, log);
    focus_ = FocusProbe::makeDefault([context](std::function<void()> run) {
        QMetaObject::invokeMethod(context, std::move(run), Qt::QueuedConnection);
    });
    KeyDisplay* keys = keys_.get();
    DictationDiagnostics* diagnostics = diagnostics_.get();
    Notifications* notifications = hooks.notifications;
    PasteService* paste = paste_.get();
    model_ = std::make_unique<DictationModel>(DictationModel::Parts{
        *hooks.defaults,
        *watch_,
        *speech_,
        *cleanup_,
        hooks.devices,
        log,
        [notifications](const std::string& title, const std::string& body, const std::string& identifier,
                        const std::map<std::string, std::string>& info) {
            if (notifications) notifications->post(title, body, identifier, info);
        },
        [paste] { return paste && paste->canPaste(); },
        {},
        {},
        typist_.get(),
        focus_.get(),
        [keys] { return keys->activeWindowProcess(); },
        [diagnostics](std::string_view text) { return diagnostics->redact(text); },
        [](int32_t pid) -> std::optional<std::string> {
            // The program's name as the process table has it; a readable name is the island's.
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            if (!std::getline(comm, name) || name.empty()) return std::nullopt;
            name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
            return name;
        },
        {}});
    CorvaneCopy* copy = hooks.copy;
    // Dictated words left on the clipboard are the person's speech, perhaps a password: the copy
    // is marked so that no history keeps them.
    model_->onCopyTranscript = [copy](const std::string& text) {
        if (copy) copy->putConcealed(text);
    };
    model_->onOpenPermissions = hooks.openPermissions;
    model_->onChooseInput = hooks.openInput;
    model_->onChooseLanguage = hooks.openLanguage;
    permissions_ = std::make_unique<ModelPermissions>(*model_);
    voicePage_ = std::make_unique<DictationVoiceLink>(*model_, *cleanup_, *local_, *hooks.defaults);
    if (hooks.media) {
        music_ = std::make_unique<WidgetMusic>(*hooks.media);
        model_->media = music_.get();
    }
    island_ = std::make_unique<ModelOnIsland>(*model_);
}

SpeechEngine& DictationParts::speech() { return *speech_; }

DictationParts::~DictationParts() {
    // The model lets go of the watch and the microphone before they go.
    voicePage_.reset();
    island_.reset();
    permissions_.reset();
    model_.reset();
    music_.reset();
}

}  // namespace corvane
