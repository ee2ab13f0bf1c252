#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "CorvaneApp/SpeechEngine/SpeechEngineOnDemand.hpp"
#include "Platform/Speech/Whisper/Files/WhisperFolderCheck.hpp"
#include "Support/FliteSpeech.hpp"
#include "Support/HubModel.hpp"
#include "Support/SpokenWords.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Support/WhisperFolders/SmallWhisperFolder.hpp"

namespace corvane {
namespace {

bool mapped(std::string_view library, const std::string& process = "self") {
    return test::readFile("/proc/" + process + "/maps").find(library) != std::string::npos;
}

// This process's children running the Whisper worker.
std::vector<std::string> whisperWorkers() {
    std::vector<std::string> found;
    const auto parent = " " + std::to_string(::getpid()) + " ";
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto stat = test::readFile(entry.path() / "stat");
        const auto close = stat.rfind(')');
        // "pid (name) state ppid …": the parent follows the state.
        if (close == std::string::npos || stat.compare(close + 3, parent.size(), parent) != 0) continue;
        if (stat.find("(corvane-whisper") != std::string::npos) found.push_back(name);
    }
    return found;
}

// What an analysis reported, gathered from the analyzer's threads.
struct Heard {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> failures;
    std::vector<std::string> finals;
    std::atomic<int> finished{0};

    SpeechAnalyzer::Handlers handlers() {
        SpeechAnalyzer::Handlers out;
        out.result = [this](const SpeechResult& result) {
            std::lock_guard lock(mutex);
            if (result.isFinal) finals.push_back(result.text());
        };
        out.failed = [this](const std::string& module, const std::string& error) {
            std::lock_guard lock(mutex);
            failures.emplace_back(module, error);
        };
        out.finished = [this] { ++finished; };
        return out;
    }
};

std::vector<SpeechModule> englishModules() {
    return {{"full", "en_US", SpeechModule::Kind::speech, false, false},
            {"quick", "en_US", SpeechModule::Kind::speech, true, true}};
}

SpeechAnalyzer::Samples silence(std::size_t count) { return std::make_shared<const std::vector<int16_t>>(count, 0); }

// One test for the load, since the module opens once a process: nothing of PocketSphinx while the
// locales are read and an analyzer waits, all of it with the first input.
TEST(SpeechEngineOnDemandTests, PocketSphinxLoadsWithTheFirstInput) {
    EXPECT_FALSE(SpeechEngineModule::tried());
    SpeechEngineOnDemand engine;
    EXPECT_TRUE(engine.available());
    const auto locales = engine.speechLocales();
    EXPECT_NE(std::find(locales.begin(), locales.end(), "en_US"), locales.end());
    EXPECT_EQ(engine.supportedLocale("en", SpeechModule::Kind::speech), "en_US");
    EXPECT_EQ(engine.bestFormat(englishModules()), (SpeechFormat{16000, 1}));
    EXPECT_TRUE(engine.prepare(englishModules().front()));

    Heard heard;
    auto analyzer = engine.analyze(englishModules(), {}, heard.handlers());
    EXPECT_EQ(analyzer->modules(), englishModules());
    analyzer->setModules({englishModules().front()});
    EXPECT_FALSE(engine.loaded());
    EXPECT_FALSE(SpeechEngineModule::tried());
    EXPECT_FALSE(mapped("libpocketsphinx"));
    EXPECT_FALSE(mapped("libsphinxbase"));

    analyzer->feed(silence(16000), 5.0);
    EXPECT_TRUE(engine.loaded());
    EXPECT_TRUE(mapped("libpocketsphinx"));
    EXPECT_TRUE(mapped("libsphinxbase"));
    // Torch is the Whisper model's alone: PocketSphinx never maps it.
    EXPECT_FALSE(mapped("libtorch_cpu"));
    EXPECT_TRUE(whisperWorkers().empty());
    EXPECT_EQ(analyzer->modules(), std::vector<SpeechModule>{englishModules().front()});
    analyzer->finishThroughEndOfInput();
    ASSERT_TRUE(test::waitUntil([&] { return heard.finished > 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(heard.finished, 1);
    std::lock_guard lock(heard.mutex);
    EXPECT_TRUE(heard.failures.empty());
    // Once the engine is loaded, a second analysis starts on it at once.
    Heard second;
    auto next = engine.analyze(englishModules(), {}, second.handlers());
    next->cancelAndFinishNow();
    EXPECT_EQ(second.finished, 0);
    EXPECT_FALSE(mapped("libtorch_cpu"));
}

// Mappings of the model's weights in a process.
int weightMappings(const std::string& process = "self") {
    int count = 0;
    std::istringstream lines(test::readFile("/proc/" + process + "/maps"));
    for (std::string line; std::getline(lines, line);)
        if (line.find("model.safetensors") != std::string::npos) ++count;
    return count;
}

// The module's Whisper engines start the worker, and with it torch and the model, only once the
// model is first read, share one worker of a folder (the call's engine and dictation's), and let it
// go with the last analysis. Torch never maps into the program itself.
TEST(SpeechEngineOnDemandTests, TheWhisperModelIsHeardInAWorkerStartedWhenItIsFirstRead) {
    const auto hub =
        test::fetchHubModel("openai/whisper-tiny", {"config.json", "generation_config.json", "model.safetensors",
                                                    "vocab.json", "added_tokens.json", "merges.txt", "tokenizer.json"});
    ASSERT_TRUE(hub) << hub.why;
    const auto* entries = SpeechEngineModule::entries();
    ASSERT_NE(entries, nullptr);
    ASSERT_NE(entries->makeWhisper, nullptr);
    auto call = entries->makeWhisper(hub.folder, {"en"}, PocketSphinxModels::debianRoot());
    auto dictation = entries->makeWhisper(hub.folder, {"en"}, PocketSphinxModels::debianRoot());
    const std::vector<SpeechModule> english{{"full", "en_US", SpeechModule::Kind::speech, false, false}};
    EXPECT_EQ(call->bestFormat(english), (SpeechFormat{16000, 1}));
    EXPECT_TRUE(whisperWorkers().empty());
    Heard heard;
    auto first = call->analyze(english, {}, heard.handlers());
    auto second = dictation->analyze(english, {}, heard.handlers());
    first->feed(silence(16000), 0.0);
    second->feed(silence(16000), 0.0);
    // A listener takes in its input once it holds the model, and holds it until its analysis ends.
    ASSERT_TRUE(
        test::waitUntil([&] { return first->backlog() == 0 && second->backlog() == 0; }, std::chrono::seconds(30)));
    // Both hear with one worker of the folder, which maps torch and the weights once.
    const auto workers = whisperWorkers();
    ASSERT_EQ(workers.size(), 1u);
    EXPECT_TRUE(mapped("libtorch_cpu", workers.front()));
    EXPECT_EQ(weightMappings(workers.front()), 1);
    EXPECT_FALSE(mapped("libtorch_cpu"));
    EXPECT_EQ(weightMappings(), 0);
    first->finishThroughEndOfInput();
    second->finishThroughEndOfInput();
    ASSERT_TRUE(test::waitUntil([&] { return heard.finished == 2; }, std::chrono::seconds(60)));
    {
        std::lock_guard lock(heard.mutex);
        EXPECT_TRUE(heard.failures.empty());
    }
    // The listeners' threads let the worker go right after they say they have finished.
    EXPECT_TRUE(test::waitUntil([] { return whisperWorkers().empty(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(mapped("libtorch_cpu"));
}

// A chosen folder whose model the worker cannot read: the analysis is heard by PocketSphinx instead,
// with words, and the engine says which heard it, which was chosen and why.
TEST(SpeechEngineOnDemandTests, AModelTheWorkerCannotReadIsHeardByPocketSphinxInstead) {
    const std::string said = "Good morning everyone, the meeting starts at nine tomorrow.";
    const auto samples = test::fliteSpeech({said}, 1.0);
    auto shapes = whisperTensorShapes(test::smallWhisperNetwork());
    auto missing = shapes;
    missing.erase("model.decoder.layer_norm.weight");
    auto misshapen = shapes;
    misshapen["model.decoder.layer_norm.weight"] = {7};
    const std::string weights = test::safetensorsOf(shapes);
    struct Case {
        const char* name;
        const char* file;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{
             {"config.json is not JSON", "config.json", "{\"d_model\": "},
             {"a tensor is missing", "model.safetensors", test::safetensorsOf(missing)},
             {"a tensor has another shape", "model.safetensors", test::safetensorsOf(misshapen)},
             {"model.safetensors is cut short", "model.safetensors", weights.substr(0, weights.size() / 2)},
         }) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder models;
        const auto folder = models.path() / "small-whisper";
        std::filesystem::create_directories(folder);
        test::writeSmallWhisperFolder(folder);
        test::writeText(folder / c.file, c.text);
        SpeechEngineOnDemand engine(PocketSphinxModels::debianRoot(), SpeechEngineOnDemand::Module::installed(), [&] {
            return std::optional(WhisperModelFolder{folder, "small-whisper", {"en", "es", "haw"}});
        });
        std::mutex toldMutex;
        std::vector<std::string> told;
        engine.setOnFallBack([&](const std::string& reason) {
            std::lock_guard lock(toldMutex);
            told.push_back(reason);
        });
        const std::vector<SpeechModule> english{{"full", "en_US", SpeechModule::Kind::speech, false, false}};
        ASSERT_EQ(engine.bestFormat(english), (SpeechFormat{16000, 1}));
        Heard heard;
        auto analyzer = engine.analyze(english, {}, heard.handlers());
        for (size_t at = 0; at < samples.size(); at += 1600) {
            const auto end = std::min(samples.size(), at + 1600);
            analyzer->feed(
                std::make_shared<const std::vector<int16_t>>(samples.begin() + long(at), samples.begin() + long(end)),
                at == 0 ? std::optional(0.0) : std::nullopt);
        }
        analyzer->finishThroughEndOfInput();
        ASSERT_TRUE(test::waitUntil([&] { return heard.finished == 1; }, std::chrono::seconds(60)));
        std::string all;
        {
            std::lock_guard lock(heard.mutex);
            EXPECT_TRUE(heard.failures.empty()) << heard.failures.front().second;
            for (const auto& line : heard.finals) all += line + " ";
        }
        const auto words = test::spokenWords(said);
        EXPECT_GE(test::commonInOrder(words, test::spokenWords(all)), words.size() * 6 / 10) << all;
        const auto heardBy = engine.heardBy();
        ASSERT_TRUE(heardBy);
        EXPECT_EQ(heardBy->engine, "PocketSphinx");
        ASSERT_TRUE(heardBy->chosen);
        EXPECT_EQ(heardBy->chosen->engine, "Whisper");
        EXPECT_EQ(heardBy->chosen->model, "small-whisper");
        EXPECT_FALSE(heardBy->chosen->reason.empty());
        EXPECT_EQ(engine.heardWith().rfind("PocketSphinx, as Whisper (small-whisper) could not be read: ", 0), 0u)
            << engine.heardWith();
        std::lock_guard lock(toldMutex);
        EXPECT_EQ(told, std::vector<std::string>{heardBy->chosen->reason});
    }
}

class UnopenedModuleTest : public test::IsolatedTest {};

// What cannot be opened as the module leaves speech unavailable, saying so: no locale, no format,
// and every module of an analysis failing with the reason before it finishes.
TEST_F(UnopenedModuleTest, SpeechReportsItselfUnavailable) {
    const auto notALibrary = home.root() / "words.so";
    test::writeFile(notALibrary, "plain words");
    const auto ours = SpeechEngineModule::file().parent_path() / "corvane-recording-sound.so";
    ASSERT_TRUE(std::filesystem::exists(ours)) << ours;
    const struct {
        const char* name;
        std::filesystem::path file;
    } cases[] = {
        {"missing", home.root() / "missing.so"}, {"not a library", notALibrary}, {"another module of ours", ours}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        EXPECT_EQ(SpeechEngineModule::open(c.file, problem), nullptr);
        EXPECT_FALSE(problem.empty());

        int opened = 0;
        SpeechEngineOnDemand engine(PocketSphinxModels::debianRoot(), {[] { return true; },
                                                                       [&opened, file = c.file] {
                                                                           ++opened;
                                                                           std::string why;
                                                                           return SpeechEngineModule::open(file, why);
                                                                       }});
        // Before the first try, the models answer.
        EXPECT_FALSE(engine.speechLocales().empty());
        Heard heard;
        auto analyzer = engine.analyze(englishModules(), {}, heard.handlers());
        analyzer->feed(silence(1600));
        EXPECT_EQ(heard.finished, 1);
        {
            std::lock_guard lock(heard.mutex);
            ASSERT_EQ(heard.failures.size(), 2U);
            EXPECT_EQ(heard.failures[0],
                      (std::pair<std::string, std::string>{"full", SpeechEngineOnDemand::kUnavailable}));
            EXPECT_EQ(heard.failures[1].first, "quick");
        }
        // Later input, ends and pauses report nothing more.
        analyzer->feed(silence(1600));
        analyzer->endUtterance();
        analyzer->finishThroughEndOfInput();
        EXPECT_EQ(heard.finished, 1);
        EXPECT_FALSE(engine.available());
        EXPECT_FALSE(engine.loaded());
        EXPECT_TRUE(engine.speechLocales().empty());
        EXPECT_EQ(engine.supportedLocale("en_US", SpeechModule::Kind::speech), std::nullopt);
        EXPECT_EQ(engine.bestFormat(englishModules()), std::nullopt);
        EXPECT_FALSE(engine.prepare(englishModules().front()));
        // A later analysis fails the same way, without another try.
        Heard again;
        engine.analyze(englishModules(), {}, again.handlers())->endUtterance();
        EXPECT_EQ(again.finished, 1);
        EXPECT_EQ(opened, 1);
    }
}

// A module that is not there is not offered, and nothing tries to open it.
TEST(SpeechEngineOnDemandAbsentTests, AnAbsentModuleOffersNoSpeech) {
    int opened = 0;
    SpeechEngineOnDemand engine(PocketSphinxModels::debianRoot(), {[] { return false; },
                                                                   [&opened] {
                                                                       ++opened;
                                                                       return nullptr;
                                                                   }});
    EXPECT_FALSE(engine.available());
    EXPECT_TRUE(engine.speechLocales().empty());
    EXPECT_EQ(engine.bestFormat(englishModules()), std::nullopt);
    EXPECT_EQ(opened, 0);
}

// An analysis cancelled before its first input opens nothing and reports nothing, then or later.
TEST(SpeechEngineOnDemandAbsentTests, ACancelBeforeInputOpensNothing) {
    int opened = 0;
    SpeechEngineOnDemand engine(PocketSphinxModels::debianRoot(), {[] { return true; },
                                                                   [&opened] {
                                                                       ++opened;
                                                                       return nullptr;
                                                                   }});
    Heard heard;
    auto analyzer = engine.analyze(englishModules(), {}, heard.handlers());
    analyzer->cancelAndFinishNow();
    analyzer->feed(silence(1600));
    analyzer->finishThroughEndOfInput();
    analyzer.reset();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(heard.finished, 0);
    std::lock_guard lock(heard.mutex);
    EXPECT_TRUE(heard.failures.empty());
}

// An engine that only records what it was made for and asked to hear.
struct Made {
    std::string kind;  // "PocketSphinx" or the Whisper model's folder
    std::vector<std::string> languages;
    int analyses = 0;
    int feeds = 0;
};
std::vector<Made> made;

class RecordingEngine final : public SpeechEngine {
public:
    explicit RecordingEngine(std::size_t index) : index_(index) {}
    std::vector<std::string> speechLocales() const override { return {}; }
    std::vector<std::string> dictationLocales() const override { return {}; }
    std::set<std::string> installedDictationLocales() const override { return {}; }
    std::optional<std::string> supportedLocale(const std::string&, SpeechModule::Kind) const override { return {}; }
    std::optional<SpeechFormat> bestFormat(const std::vector<SpeechModule>&) const override { return {}; }
    bool prepare(const SpeechModule&) override { return false; }
    std::unique_ptr<SpeechAnalyzer> analyze(std::vector<SpeechModule> modules, SpeechContext,
                                            SpeechAnalyzer::Handlers) override {
        ++made[index_].analyses;
        return std::make_unique<Still>(index_, std::move(modules));
    }

private:
    class Still final : public SpeechAnalyzer {
    public:
        Still(std::size_t index, std::vector<SpeechModule> modules) : index_(index), modules_(std::move(modules)) {}
        void feed(Samples, std::optional<double>) override { ++made[index_].feeds; }
        void setModules(std::vector<SpeechModule> modules) override { modules_ = std::move(modules); }
        std::vector<SpeechModule> modules() const override { return modules_; }
        void finishThroughEndOfInput() override {}
        void endUtterance() override {}
        void cancelAndFinishNow() override {}

    private:
        std::size_t index_;
        std::vector<SpeechModule> modules_;
    };
    std::size_t index_;
};

const SpeechEngineEntries* recordingEntries(bool whisper) {
    static SpeechEngineEntries both = [] {
        SpeechEngineEntries out;
        out.make = [](const std::filesystem::path&) -> std::unique_ptr<SpeechEngine> {
            made.push_back({"PocketSphinx", {}, 0, 0});
            return std::make_unique<RecordingEngine>(made.size() - 1);
        };
        out.makeWhisper = [](const std::filesystem::path& folder, const std::vector<std::string>& languages,
                             const std::filesystem::path&) -> std::unique_ptr<SpeechEngine> {
            made.push_back({folder.string(), languages, 0, 0});
            return std::make_unique<RecordingEngine>(made.size() - 1);
        };
        return out;
    }();
    static SpeechEngineEntries sphinxOnly = [] {
        SpeechEngineEntries out = both;
        out.makeWhisper = nullptr;
        return out;
    }();
    return whisper ? &both : &sphinxOnly;
}

// With a Whisper model chosen, its languages are offered beside PocketSphinx's, and the next
// analysis after the choice changes is heard by the engine of the new choice.
TEST(SpeechEngineOnDemandWhisperTests, TheChosenModelHearsItsLanguages) {
    made.clear();
    std::optional<WhisperModelFolder> chosen = WhisperModelFolder{"/models/base", "openai/whisper-base", {"en", "es"}};
    SpeechEngineOnDemand engine(PocketSphinxModels::debianRoot(),
                                {[] { return true; }, [] { return recordingEntries(true); }}, [&] { return chosen; });
    EXPECT_EQ(engine.speechLocales(), (std::vector<std::string>{"en_US", "es_ES"}));
    EXPECT_EQ(engine.supportedLocale("es_MX", SpeechModule::Kind::speech), "es_ES");
    EXPECT_EQ(engine.supportedLocale("en_GB", SpeechModule::Kind::speech), "en_US");
    const std::vector<SpeechModule> spanish{{"full", "es_ES", SpeechModule::Kind::speech, false, false}};
    EXPECT_EQ(engine.bestFormat(spanish), (SpeechFormat{16000, 1}));
    EXPECT_TRUE(engine.prepare(spanish.front()));

    Heard heard;
    auto first = engine.analyze(spanish, {}, heard.handlers());
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(engine.heardWith(), "PocketSphinx");
    first->feed(silence(1600));
    ASSERT_EQ(made.size(), 1u);
    // Named by the model's folder alone.
    EXPECT_EQ(engine.heardWith(), "Whisper (base)");
    EXPECT_EQ(made[0].kind, "/models/base");
    EXPECT_EQ(made[0].languages, (std::vector<std::string>{"en", "es"}));
    EXPECT_EQ(made[0].analyses, 1);

    // The same choice keeps its engine; none chosen any more hears with PocketSphinx.
    engine.analyze(englishModules(), {}, heard.handlers())->feed(silence(1600));
    EXPECT_EQ(made.size(), 1u);
    chosen.reset();
    EXPECT_EQ(engine.supportedLocale("es_ES", SpeechModule::Kind::speech), std::nullopt);
    engine.analyze(englishModules(), {}, heard.handlers())->feed(silence(1600));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].kind, "PocketSphinx");
    EXPECT_EQ(engine.heardWith(), "PocketSphinx");
    // The first analysis still runs on the engine it was made by.
    first->feed(silence(1600));
    EXPECT_EQ(made[0].feeds, 3);
    EXPECT_EQ(made[1].feeds, 1);
}

// A module built without the Whisper model hears with PocketSphinx whatever is chosen, and once
// opened offers only its locales.
TEST(SpeechEngineOnDemandWhisperTests, AModuleWithoutWhisperIgnoresTheChoice) {
    made.clear();
    SpeechEngineOnDemand engine(PocketSphinxModels::debianRoot(),
                                {[] { return true; }, [] { return recordingEntries(false); }}, [] {
                                    return WhisperModelFolder{"/models/base", "openai/whisper-base", {"en", "es"}};
                                });
    Heard heard;
    engine.analyze(englishModules(), {}, heard.handlers())->feed(silence(1600));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].kind, "PocketSphinx");
    EXPECT_EQ(engine.speechLocales(), (std::vector<std::string>{"en_US"}));
}

}  // namespace
}  // namespace corvane
