/*
 * Checks how a Whisper model folder is judged and chosen, using small generated models in
 * temporary folders. The model helper writes a folder that loads, usually with a manifest of file
 * sizes, and the tests then damage it in one way at a time. The first tests take folder names,
 * languages and completeness separately. The later ones go through resolve, which looks at the
 * chosen folder, then the chosen model, then the default, and passes over those that are not whole
 * or would not load.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Speech/Whisper/Choice/WhisperModelChoice.hpp"
#include "Platform/Speech/Whisper/Files/WhisperFolderCheck.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/WhisperFolders/SmallWhisperFolder.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
namespace choice = WhisperModelChoice;

// The last two entries are there to be left out: the upper-case EN token and the bare x are
// missing from the languages expected below, which are en, es and haw.
constexpr const char* kMultilingual =
    R"({"is_multilingual": true, "lang_to_id": {"<|en|>": 50259, "<|es|>": 50262, "<|haw|>": 50352, "<|EN|>": 1, "x": 2}})";
constexpr const char* kEnglishOnly = R"({"is_multilingual": false, "max_length": 448})";

// An existing file is replaced, which lets the cases shorten or rewrite what model wrote. The
// stream is a temporary, closed at the end of the statement, so a size read afterwards is
// complete. Binary mode keeps line ends as given, so the size matches the text.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A small model's files that load, with the installer's manifest unless told not.
void model(const fs::path& folder, bool multilingual = true, bool manifest = true) {
    // Maps each file name to its size on disk. The manifest is written after the loop and so does
    // not list itself.
    nlohmann::json listed = nlohmann::json::object();
    for (const auto& name : test::writeSmallWhisperFolder(folder, test::smallWhisperGeneration(multilingual)))
        listed[name] = fs::file_size(folder / name);
    if (manifest) write(folder / choice::kManifest, nlohmann::json{{"files", listed}}.dump());
}

// The size as text, to be spliced into manifests that are put together by hand.
std::string sizeOf(const fs::path& file) { return std::to_string(fs::file_size(file)); }

// The slash turns into two dashes, and an empty result means the name was refused. A name with two
// dashes of its own is refused because the result would be ambiguous: a--b/c and a/b--c would both
// give a--b--c.
TEST(WhisperModelChoiceTests, FolderNamesComeFromSafeRepositoryNames) {
    for (const auto& [repository, name] : std::vector<std::pair<std::string, std::string>>{
             {"openai/whisper-base", "openai--whisper-base"},
             {"distil-whisper/distil.small_en", "distil-whisper--distil.small_en"},
             {"openai", ""},
             {"../etc/passwd", ""},
             {"openai/..", ""},
             {"openai/whisper/base", ""},
             {"a--b/c", ""},
             {"/whisper", ""}}) {
        EXPECT_EQ(choice::folderName(repository), name) << repository;
    }
}

TEST(WhisperModelChoiceTests, TheLanguagesComeFromTheGenerationConfig) {
    test::TemporaryFolder temporary;
    struct Case {
        const char* name;
        std::string generation;
        std::optional<std::vector<std::string>> languages;
    };
    // A readable config without languages means English alone, while one that cannot be parsed or
    // is not an object gives nullopt. Callers can thus tell an English model from a broken folder.
    for (const auto& c : std::vector<Case>{{"multilingual", kMultilingual, {{"en", "es", "haw"}}},
                                           {"English only", kEnglishOnly, {{"en"}}},
                                           {"no languages", "{}", {{"en"}}},
                                           {"not JSON", "{\"lang_to_id\": ", std::nullopt},
                                           {"not an object", "[1, 2]", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        const auto folder = temporary.path() / c.name;
        write(folder / "generation_config.json", c.generation);
        EXPECT_EQ(choice::languagesOf(folder), c.languages);
    }
    // A folder that does not exist gives the same answer as an unreadable config, not an
    // exception.
    EXPECT_EQ(choice::languagesOf(temporary.path() / "absent"), std::nullopt);
}

TEST(WhisperModelChoiceTests, AnInstalledModelCountsOnlyWhenWhole) {
    test::TemporaryFolder temporary;
    const auto base = temporary.path() / "m";
    struct Case {
        const char* name;
        // Changes a freshly installed folder in place before it is judged.
        std::function<void(const fs::path&)> spoil;
        bool whole;
    };
    const std::vector<Case> cases = {
        {"as installed", [](const fs::path&) {}, true},
        {"no manifest", [](const fs::path& f) { fs::remove(f / choice::kManifest); }, false},
        {"a file cut short", [](const fs::path& f) { write(f / "model.safetensors", "weigh"); }, false},
        {"a listed file gone", [](const fs::path& f) { fs::remove(f / "merges.txt"); }, false},
        {"an empty manifest", [](const fs::path& f) { write(f / choice::kManifest, "{\"files\": {}}"); }, false},
        {"a manifest that leads out",
         [](const fs::path& f) {
             // The folder under test is named m, so this path steps out and comes back to a file
             // that exists; the folder still must not count as whole.
             write(f / choice::kManifest, R"({"files": [{"name": "../m/config.json", "size": 2}]})");
         },
         false},
        {"a manifest as a list",
         [](const fs::path& f) {
             // A list is accepted too, with the file under either "name" or "path". It names two
             // of the folder's files and that is enough: files left out of the manifest do not
             // spoil the result.
             write(f / choice::kManifest, R"([{"name": "config.json", "size": )" + sizeOf(f / "config.json") +
                                              R"(}, {"path": "model.safetensors", "size": )" +
                                              sizeOf(f / "model.safetensors") + "}]");
         },
         true},
        {"a size that is no number", [](const fs::path& f) { write(f / choice::kManifest, R"({"config.json": "2"})"); },
         false},
        {"listed whole but without the model's weights",
         [](const fs::path& f) {
             // The one listed file is there at its real size. What the folder lacks is the
             // weights, which this manifest does not mention.
             write(f / choice::kManifest, R"({"config.json": )" + sizeOf(f / "config.json") + "}");
             fs::remove(f / "model.safetensors");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that damage from one does not carry over to the next.
        fs::remove_all(base);
        model(base);
        c.spoil(base);
        EXPECT_EQ(choice::installedWhole(base), c.whole);
    }
}

TEST(WhisperModelChoiceTests, TheChosenFolderThenTheChosenModelThenTheDefault) {
    test::TemporaryFolder temporary;
    const auto state = temporary.path() / "state";
    const auto installed = [&](const std::string& name) { return choice::installedFolder(state, name); };
    const auto own = temporary.path() / "my model";
    const auto broken = temporary.path() / "broken";
    // An English-only model without a manifest: a folder the user chose has no installer behind
    // it, so it must be accepted without one. Being English only also sets its languages apart
    // from those of the installed models.
    model(own, false, false);
    model(broken, true, false);
    // With no manifest to compare against, the missing file itself has to rule this folder out.
    fs::remove(broken / "merges.txt");
    struct Case {
        const char* name;
        std::vector<std::string> installedModels;
        std::optional<std::string> model;
        std::optional<std::string> folder;
        std::optional<fs::path> expected;
    };
    const std::string defaultModel = choice::kDefaultModel;
    // A choice that cannot be used falls through to the next candidate instead of ending the
    // search: a broken folder gives way to the chosen model, and a model that is not installed to
    // the default. An installed model that is neither chosen nor the default is not picked. An
    // empty folder setting counts as none, and a relative one is not used.
    const std::vector<Case> cases = {
        {"nothing installed", {}, std::nullopt, std::nullopt, std::nullopt},
        {"nothing chosen, the default installed", {defaultModel}, std::nullopt, std::nullopt, installed(defaultModel)},
        {"another model installed only", {"openai/whisper-small"}, std::nullopt, std::nullopt, std::nullopt},
        {"the chosen model",
         {"openai/whisper-small", defaultModel},
         "openai/whisper-small",
         std::nullopt,
         installed("openai/whisper-small")},
        {"the chosen model not installed",
         {defaultModel},
         "openai/whisper-small",
         std::nullopt,
         installed(defaultModel)},
        {"a name that leads out", {defaultModel}, "../../x", std::nullopt, installed(defaultModel)},
        {"the chosen folder wins", {"openai/whisper-small"}, "openai/whisper-small", own.string(), own},
        {"a chosen folder that is not whole",
         {"openai/whisper-small"},
         "openai/whisper-small",
         broken.string(),
         installed("openai/whisper-small")},
        {"a relative folder", {}, std::nullopt, "my model", std::nullopt},
        {"an empty folder setting", {defaultModel}, std::nullopt, "", installed(defaultModel)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the installed models are cleared; own and broken lie beside the state folder and
        // serve every case.
        fs::remove_all(state);
        for (const auto& name : c.installedModels) model(installed(name));
        const auto found = choice::resolve(c.model, c.folder, state);
        // Has to stop the test on a mismatch, since the lines below dereference both optionals
        // once found is set.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (!found) continue;
        EXPECT_EQ(found->folder, *c.expected);
        // A chosen folder goes by its full path, an installed model by its repository name.
        const std::string name = *c.expected == own                                 ? own.string()
                                 : *c.expected == installed("openai/whisper-small") ? "openai/whisper-small"
                                                                                    : defaultModel;
        EXPECT_EQ(found->name, name);
        EXPECT_EQ(found->languages,
                  (*c.expected == own ? std::vector<std::string>{"en"} : std::vector<std::string>{"en", "es", "haw"}));
    }
}

// A model's weights whose header names a tensor in another shape of the same size: every file is
// there with its listed size, yet the model would not load.
void swapShape(const fs::path& folder) {
    auto shapes = whisperTensorShapes(test::smallWhisperNetwork());
    // The network expects [8, 4]. Both shapes hold 32 values, and the two headers are equally
    // long, so the file keeps its size and only a look at the shapes can tell them apart.
    shapes["model.encoder.layers.0.fc1.weight"] = {4, 8};
    write(folder / "model.safetensors", test::safetensorsOf(shapes));
}

TEST(WhisperModelChoiceTests, AModelThatWouldNotLoadIsNotChosen) {
    test::TemporaryFolder temporary;
    const auto state = temporary.path() / "state";
    const auto own = temporary.path() / "my model";
    const std::string defaultModel = choice::kDefaultModel;
    model(own, true, false);
    swapShape(own);
    model(choice::installedFolder(state, defaultModel));
    // Done after model has written the manifest, so the listed sizes are those of the original
    // weights and the changed file still has to match them.
    swapShape(choice::installedFolder(state, defaultModel));
    // The setup must pass the checks on files and sizes first; otherwise the refusals below would
    // not show that the shapes were looked at.
    ASSERT_TRUE(choice::chosenWhole(own));
    ASSERT_TRUE(choice::installedWhole(choice::installedFolder(state, defaultModel)));
    EXPECT_EQ(choice::problemWith(own),
              "model.safetensors: \"model.encoder.layers.0.fc1.weight\" is [4, 8], not [8, 4]");
    // Both candidates are whole yet would not load, so nothing is left to choose.
    EXPECT_EQ(choice::resolve(std::nullopt, own.string(), state), std::nullopt);

    // A model that loads now stands between the two bad ones. The chosen folder is still passed
    // over, and the search stops here before it reaches the default.
    model(choice::installedFolder(state, "openai/whisper-small"));
    EXPECT_EQ(choice::problemWith(choice::installedFolder(state, "openai/whisper-small")), std::nullopt);
    const auto found = choice::resolve("openai/whisper-small", own.string(), state);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->name, "openai/whisper-small");
}

}  // namespace
}  // namespace corvane
