/*
 * Answers questions about locales and formats from the model folders and the current choice, and
 * puts off loading the engine until an analyzer needs it. Each analysis starts as a
 * WaitingAnalyzer, whose first input, end or pause asks Core::real() for an engine; that opens the
 * module once and builds or reuses the engine for the model chosen at that moment. The Core is
 * shared between this object and its analyzers, so an analyzer can still open an engine after this
 * object is gone. The Core's mutex guards the outcome of opening and the current engine, while
 * each analyzer has a lock of its own.
 */
#include "CorvaneApp/SpeechEngine/SpeechEngineOnDemand.hpp"

#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "Foundation/Log.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Speech/Whisper/Engine/WhisperEngine.hpp"

namespace corvane {

struct SpeechEngineOnDemand::Core {
    Core(PocketSphinxModels models, Module module, Choice choice)
        : models(std::move(models)), module(std::move(module)), choice(std::move(choice)) {}

    PocketSphinxModels models;
    Module module;
    Choice choice;

    std::mutex mutex;
    // Read together with `entries`: false means not opened yet, true with a null table means
    // opening failed for good, and true with a table means open.
    bool tried = false;
    const SpeechEngineEntries* entries = nullptr;
    // Shared with the analyzers it made, which may outlive the stand-in's other owners.
    std::shared_ptr<SpeechEngine> engine;
    std::optional<WhisperModelFolder> engineModel;  // what `engine` hears with
    // Told when an analysis of a Whisper model is handed to PocketSphinx, on any thread: held apart,
    // as an engine's threads may tell it after the rest of this is gone.
    struct Told {
        std::mutex mutex;
        std::function<void(const std::string&)> onFallBack;
    };
    std::shared_ptr<Told> told = std::make_shared<Told>();
    Refusal refusal;  // set before any analysis
    // Engines heard with before another model was chosen: analyzers of theirs may still run, and an
    // engine waits for its analyzers' threads as it goes. Without analyzers they hold no model.
    std::vector<std::shared_ptr<SpeechEngine>> retired;

    bool failed() {
        std::lock_guard lock(mutex);
        return tried && !entries;
    }
    bool open() {
        std::lock_guard lock(mutex);
        return tried && entries;
    }

    // The Whisper model chosen now, when the module (once opened) can hear with one.
    std::optional<WhisperModelFolder> whisper() {
        {
            std::lock_guard lock(mutex);
            // Before the module is tried nobody knows whether it can hear with Whisper, so the
            // choice is believed until then; real() corrects this after opening.
            if (tried && (!entries || !entries->makeWhisper)) return std::nullopt;
        }
        // Asked with the mutex released, so that a slow choice holds up no other caller and one
        // that asks this engine something does not deadlock.
        return choice ? choice() : std::nullopt;
    }

    // Gives the engine for the next analysis, or null when the module could not be opened. The
    // module is tried once, but the choice is compared anew on each call.
    std::shared_ptr<SpeechEngine> real() {
        // Must come before the lock below: whisper() takes the same mutex, which is not recursive.
        auto chosen = whisper();
        std::lock_guard lock(mutex);
        if (!tried) {
            tried = true;
            entries = module.open ? module.open() : nullptr;
            // The model was chosen before the module was open, so it is dropped here if the module
            // turns out to have no maker for Whisper engines.
            if (entries && !entries->makeWhisper) chosen.reset();
        }
        if (!entries) return nullptr;
        // The engine is reused while the choice stays the same. If model A was heard with and B is
        // chosen now, A's engine is retired and one for B is made; if nothing is chosen now,
        // PocketSphinx takes over.
        if (!engine || chosen != engineModel) {
            if (engine) retired.push_back(std::move(engine));
            if (chosen) {
                engine = std::shared_ptr<SpeechEngine>(
                    entries->makeWhisper(chosen->folder, chosen->languages, models.root()));
                // Holds `told` and not the Core: the Core owns the engine, so a callback owning
                // the Core would close a circle and neither would be freed.
                engine->setOnFallBack([held = told, name = chosen->name](const std::string& reason) {
                    Log::category("speech").error("the Whisper model " + name +
                                                  " could not hear; PocketSphinx hears instead — " + reason);
                    std::function<void(const std::string&)> onFallBack;
                    {
                        std::lock_guard lock(held->mutex);
                        // Copied under the lock and called after it is released, so that the
                        // callback may itself call setOnFallBack().
                        onFallBack = held->onFallBack;
                    }
                    if (onFallBack) onFallBack(reason);
                });
                Log::category("speech").info("hearing speech with the Whisper model " + chosen->name);
            } else {
                engine = std::shared_ptr<SpeechEngine>(entries->make(models.root()));
                // `engineModel` still names the previous engine's model here, so the line is
                // logged when PocketSphinx replaces Whisper, not when it is the first engine.
                if (engineModel) Log::category("speech").info("hearing speech with PocketSphinx");
            }
            engineModel = chosen;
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

    // Ends the analysis while the members are still there, and waits for a call that holds the
    // lock.
    ~WaitingAnalyzer() override { cancelAndFinishNow(); }

    void feed(Samples samples, std::optional<double> start) override {
        // The pointer is used after opened() has released the lock. That works because `inner_`,
        // once made, is not replaced or reset before destruction.
        if (auto inner = opened()) inner->feed(std::move(samples), start);
    }
    void setModules(std::vector<SpeechModule> modules) override {
        std::lock_guard lock(mutex_);
        if (inner_) return inner_->setModules(std::move(modules));
        // Kept for opened(), which starts the real analyzer with the latest modules given, not
        // those of the constructor.
        modules_ = std::move(modules);
    }
    std::vector<SpeechModule> modules() const override {
        std::lock_guard lock(mutex_);
        return inner_ ? inner_->modules() : modules_;
    }
    void finishThroughEndOfInput() override {
        // Opens the engine even if no input came, so that the handlers still hear of the end from
        // the real analyzer or from the failure path.
        if (auto inner = opened()) inner->finishThroughEndOfInput();
    }
    void endUtterance() override {
        if (auto inner = opened()) inner->endUtterance();
    }
    void cancelAndFinishNow() override {
        std::lock_guard lock(mutex_);
        if (inner_) inner_->cancelAndFinishNow();
        // After this opened() makes no analyzer. One that already exists is still returned, so
        // later calls do reach it.
        over_ = true;
    }
    double backlog() const override {
        std::lock_guard lock(mutex_);
        return inner_ ? inner_->backlog() : 0;
    }

private:
    // The real analyzer, made now if it is not yet; none once this one is over. Without the engine,
    // each module fails once and the analysis finishes.
    SpeechAnalyzer* opened() {
        std::lock_guard lock(mutex_);
        // Answers three cases at once: the analyzer already made, the one made before a cancel,
        // and null when the analysis ended before one was made.
        if (inner_ || over_) return inner_.get();
        if (auto engine = core_->real()) {
            // The real analyzer gets the handlers themselves, so its results go straight to the
            // caller and do not pass through this class.
            inner_ = engine->analyze(modules_, context_, handlers_);
            return inner_.get();
        }
        // Reported under the lock, so that no handler runs once a cancel has returned.
        over_ = true;
        // With two modules `failed` runs twice and `finished` once; with none, `finished` alone.
        // As `over_` is already set, a handler that feeds more input gets null from opened() and
        // sets off no second round.
        for (const auto& module : modules_)
            if (handlers_.failed) handlers_.failed(module.name, SpeechEngineOnDemand::kUnavailable);
        if (handlers_.finished) handlers_.finished();
        return nullptr;
    }

    // Declared before `inner_` and so destroyed after it: the Core, which holds the engine,
    // outlasts the analyzer that engine made.
    std::shared_ptr<SpeechEngineOnDemand::Core> core_;
    // Recursive because opened() runs handlers while holding it, and a handler may call back on
    // the same thread, for instance to cancel.
    mutable std::recursive_mutex mutex_;
    std::vector<SpeechModule> modules_;
    SpeechContext context_;
    Handlers handlers_;
    std::unique_ptr<SpeechAnalyzer> inner_;
    bool over_ = false;
};

}  // namespace

SpeechEngineOnDemand::Module SpeechEngineOnDemand::Module::installed() {
    // Presence is a plain check for a readable file and loads nothing. Opening goes through the
    // process-wide attempt, so several engines made with this share one table or one failure.
    return {[] { return ::access(SpeechEngineModule::file().c_str(), R_OK) == 0; },
            [] { return SpeechEngineModule::entries(); }};
}

SpeechEngineOnDemand::SpeechEngineOnDemand(std::filesystem::path modelRoot, Module module, Choice choice)
    : core_(std::make_shared<Core>(PocketSphinxModels(std::move(modelRoot)), std::move(module), std::move(choice))) {}

SpeechEngineOnDemand::Choice SpeechEngineOnDemand::chosenIn(const DefaultsStore& defaults) {
    // Keeps a pointer to the store, which must outlive the returned function.
    return [store = &defaults] { return WhisperModelChoice::resolve(*store); };
}

// Reads the settings on each call, so the answer follows them; the store must outlive the
// function. An unset, empty or relative folder counts as no choice and hence no refusal.
SpeechEngineOnDemand::Refusal SpeechEngineOnDemand::refusedIn(const DefaultsStore& defaults) {
    return [store = &defaults]() -> std::optional<SpeechHeardBy::Chosen> {
        const auto folder = store->string(WhisperModelChoice::kFolderKey);
        if (!folder || folder->empty()) return std::nullopt;
        const std::filesystem::path chosen(*folder);
        if (!chosen.is_absolute()) return std::nullopt;
        // The model is asked for its problem only when its files are all there; otherwise the
        // missing files are the reason given.
        auto problem = WhisperModelChoice::chosenWhole(chosen)
                           ? WhisperModelChoice::problemWith(chosen)
                           : std::optional<std::string>("its files are not all there");
        if (!problem) return std::nullopt;
        // One line: the folder's name is said beside it, the rest of its path is the person's own.
        problem = problem->substr(0, problem->find_first_of("\r\n"));
        // For /home/u/models/tiny the model is named "tiny".
        return SpeechHeardBy::Chosen{"Whisper", chosen.filename().string(), *problem};
    };
}

// Stored without the mutex, and heardBy() reads it without one too, so it has to be set before
// other threads use this engine.
void SpeechEngineOnDemand::setRefusal(Refusal refusal) { core_->refusal = std::move(refusal); }

SpeechEngineOnDemand::~SpeechEngineOnDemand() = default;

bool SpeechEngineOnDemand::available() const {
    if (core_->open()) return true;
    if (core_->failed()) return false;
    // Until the module is tried the file is looked for on each call, so a module installed
    // meanwhile counts. Without a `present` function it is taken to be there.
    return !core_->module.present || core_->module.present();
}

bool SpeechEngineOnDemand::loaded() const { return core_->open(); }

std::string SpeechEngineOnDemand::heardWith() const {
    const auto heard = heardBy();
    auto name = [](const std::string& engine, const std::optional<std::string>& model) {
        return model ? engine + " (" + *model + ")" : engine;
    };
    // With neither a model nor a refused choice there is nothing to add to the engine's name.
    if (!heard || (!heard->model && !heard->chosen)) return "PocketSphinx";
    if (!heard->chosen) return name(heard->engine, heard->model);
    // The engine that heard need not be PocketSphinx: if folder b is refused while model a was
    // heard with, this reads "Whisper (a), as Whisper (b) could not be read: …".
    return name(heard->engine, heard->model) + ", as " + name(heard->chosen->engine, heard->chosen->model) +
           " could not be read: " + heard->chosen->reason;
}

// Returns a value in every case, naming PocketSphinx before anything was heard. A failure of the
// model while hearing takes precedence over a refused folder.
std::optional<SpeechHeardBy> SpeechEngineOnDemand::heardBy() const {
    std::shared_ptr<SpeechEngine> engine;
    std::optional<WhisperModelFolder> model;
    {
        std::lock_guard lock(core_->mutex);
        // The copy keeps the engine alive if another thread retires it, and lets it be questioned
        // with the mutex released.
        engine = core_->engine;
        model = core_->engineModel;
    }
    SpeechHeardBy heard{"PocketSphinx", std::nullopt, std::nullopt};
    if (engine && model) {
        // The folder's name alone: the rest of its path is the person's own.
        auto folder = model->folder.filename().string();
        if (auto reason = engine->fallBackReason())
            return SpeechHeardBy{"PocketSphinx", std::nullopt, SpeechHeardBy::Chosen{"Whisper", folder, *reason}};
        // The refusal below is matched by folder name, so one that names this very model is left
        // out: it did hear.
        heard = SpeechHeardBy{"Whisper", folder, std::nullopt};
    }
    // A folder the choice refused was stood in for by what heard.
    if (core_->refusal)
        if (auto refused = core_->refusal(); refused && refused->model != heard.model)
            heard.chosen = std::move(refused);
    return heard;
}

std::optional<std::string> SpeechEngineOnDemand::fallBackReason() const {
    std::shared_ptr<SpeechEngine> engine;
    {
        std::lock_guard lock(core_->mutex);
        // The current engine alone is asked; the reasons of retired ones are not reported.
        engine = core_->engine;
    }
    return engine ? engine->fallBackReason() : std::nullopt;
}

void SpeechEngineOnDemand::setOnFallBack(std::function<void(const std::string& reason)> onFallBack) {
    // Engines look the callback up when they fall back, so setting it here also reaches engines
    // made earlier, retired ones included.
    std::lock_guard lock(core_->told->mutex);
    core_->told->onFallBack = std::move(onFallBack);
}

std::vector<std::string> SpeechEngineOnDemand::speechLocales() const {
    if (!available()) return {};
    if (auto model = core_->whisper())
        return WhisperEngine::offeredLocales(model->languages, core_->models.speechLocales());
    return core_->models.speechLocales();
}

std::optional<std::string> SpeechEngineOnDemand::supportedLocale(const std::string& wanted,
                                                                 SpeechModule::Kind kind) const {
    if (!available()) return std::nullopt;
    if (auto model = core_->whisper())
        if (auto locale = WhisperEngine::modelLocale(model->languages, wanted, kind)) return locale;
    // Reached without a Whisper model, and also when the model does not know the wanted language.
    return core_->models.supportedLocale(wanted, kind);
}

std::optional<SpeechFormat> SpeechEngineOnDemand::bestFormat(const std::vector<SpeechModule>& modules) const {
    if (!available()) return std::nullopt;
    if (auto model = core_->whisper()) {
        // One format serves all the modules, so Whisper's is given only if it hears every one of
        // them; a single module it does not know leaves the decision to PocketSphinx. The test for
        // an empty list is needed because all_of is true for one.
        const bool all = !modules.empty() && std::all_of(modules.begin(), modules.end(), [&](const SpeechModule& m) {
            return WhisperEngine::modelLocale(model->languages, m.locale, m.kind).has_value();
        });
        if (all) return SpeechFormat{16000, 1};
    }
    return core_->models.bestFormat(modules);
}

bool SpeechEngineOnDemand::prepare(const SpeechModule& module) {
    if (!available()) return false;
    if (auto model = core_->whisper())
        if (WhisperEngine::modelLocale(model->languages, module.locale, module.kind)) return true;
    // A module the Whisper model hears has returned true above, so PocketSphinx prepares only what
    // it will hear itself.
    return core_->models.prepare(module);
}

std::unique_ptr<SpeechAnalyzer> SpeechEngineOnDemand::analyze(std::vector<SpeechModule> modules, SpeechContext context,
                                                              SpeechAnalyzer::Handlers handlers) {
    // Makes the analyzer even when speech is unavailable; the failure then comes through the
    // handlers at the first input, end or pause.
    return std::make_unique<WaitingAnalyzer>(core_, std::move(modules), std::move(context), std::move(handlers));
}

}  // namespace corvane
