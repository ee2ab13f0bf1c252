#include "CorvaneApp/SpeechEngine/SpeechEngineOnDemand.hpp"

#include <unistd.h>

#include <mutex>

namespace corvane {

struct SpeechEngineOnDemand::Core {
    Core(PocketSphinxModels models, Module module) : models(std::move(models)), module(std::move(module)) {}

    PocketSphinxModels models;
    Module module;

    std::mutex mutex;
    bool tried = false;
    // Shared with the analyzers it made, which may outlive the stand-in's other owners.
    std::shared_ptr<SpeechEngine> engine;

    bool failed() {
        std::lock_guard lock(mutex);
        return tried && !engine;
    }
    bool open() {
        std::lock_guard lock(mutex);
        return tried && engine;
    }

    std::shared_ptr<SpeechEngine> real() {
        std::lock_guard lock(mutex);
        if (!tried) {
            tried = true;
            const SpeechEngineEntries* entries = module.open ? module.open() : nullptr;
            if (entries) engine = std::shared_ptr<SpeechEngine>(entries->make(models.root()));
        }
        return engine;
    }
};

namespace {

// An analyzer made before the module opened: it keeps what it was given and makes the real one
// with the first input, end or pause.
class WaitingAnalyzer final : public SpeechAnalyzer {
public:
    WaitingAnalyzer(std::shared_ptr<SpeechEngineOnDemand::Core> core, std::vector<SpeechModule> modules,
                    SpeechContext context, Handlers handlers)
        : core_(std::move(core)),
          modules_(std::move(modules)),
          context_(std::move(context)),
          handlers_(std::move(handlers)) {}

    ~WaitingAnalyzer() override { cancelAndFinishNow(); }

    void feed(Samples samples, std::optional<double> start) override {
        if (auto inner = opened()) inner->feed(std::move(samples), start);
    }
    void setModules(std::vector<SpeechModule> modules) override {
        std::lock_guard lock(mutex_);
        if (inner_) return inner_->setModules(std::move(modules));
        modules_ = std::move(modules);
    }
    std::vector<SpeechModule> modules() const override {
        std::lock_guard lock(mutex_);
        return inner_ ? inner_->modules() : modules_;
    }
    void finishThroughEndOfInput() override {
        if (auto inner = opened()) inner->finishThroughEndOfInput();
    }
    void endUtterance() override {
        if (auto inner = opened()) inner->endUtterance();
    }
    void cancelAndFinishNow() override {
        std::lock_guard lock(mutex_);
        if (inner_) inner_->cancelAndFinishNow();
        over_ = true;
    }

private:
    // The real analyzer, made now if it is not yet; none once this one is over. Without the engine,
    // each module fails once and the analysis finishes.
    SpeechAnalyzer* opened() {
        std::lock_guard lock(mutex_);
        if (inner_ || over_) return inner_.get();
        if (auto engine = core_->real()) {
            inner_ = engine->analyze(modules_, context_, handlers_);
            return inner_.get();
        }
        // Reported under the lock, so that no handler runs once a cancel has returned.
        over_ = true;
        for (const auto& module : modules_)
            if (handlers_.failed) handlers_.failed(module.name, SpeechEngineOnDemand::kUnavailable);
        if (handlers_.finished) handlers_.finished();
        return nullptr;
    }

    std::shared_ptr<SpeechEngineOnDemand::Core> core_;
    mutable std::recursive_mutex mutex_;
    std::vector<SpeechModule> modules_;
    SpeechContext context_;
    Handlers handlers_;
    std::unique_ptr<SpeechAnalyzer> inner_;
    bool over_ = false;
};

}  // namespace

SpeechEngineOnDemand::Module SpeechEngineOnDemand::Module::installed() {
    return {[] { return ::access(SpeechEngineModule::file().c_str(), R_OK) == 0; },
            [] { return SpeechEngineModule::entries(); }};
}

SpeechEngineOnDemand::SpeechEngineOnDemand(std::filesystem::path modelRoot, Module module)
    : core_(std::make_shared<Core>(PocketSphinxModels(std::move(modelRoot)), std::move(module))) {}

SpeechEngineOnDemand::~SpeechEngineOnDemand() = default;

bool SpeechEngineOnDemand::available() const {
    if (core_->open()) return true;
    if (core_->failed()) return false;
    return !core_->module.present || core_->module.present();
}

bool SpeechEngineOnDemand::loaded() const { return core_->open(); }

std::vector<std::string> SpeechEngineOnDemand::speechLocales() const {
    return available() ? core_->models.speechLocales() : std::vector<std::string>{};
}

std::optional<std::string> SpeechEngineOnDemand::supportedLocale(const std::string& wanted,
                                                                 SpeechModule::Kind kind) const {
    return available() ? core_->models.supportedLocale(wanted, kind) : std::nullopt;
}

std::optional<SpeechFormat> SpeechEngineOnDemand::bestFormat(const std::vector<SpeechModule>& modules) const {
    return available() ? core_->models.bestFormat(modules) : std::nullopt;
}

bool SpeechEngineOnDemand::prepare(const SpeechModule& module) { return available() && core_->models.prepare(module); }

std::unique_ptr<SpeechAnalyzer> SpeechEngineOnDemand::analyze(std::vector<SpeechModule> modules, SpeechContext context,
                                                              SpeechAnalyzer::Handlers handlers) {
    return std::make_unique<WaitingAnalyzer>(core_, std::move(modules), std::move(context), std::move(handlers));
}

}  // namespace corvane
