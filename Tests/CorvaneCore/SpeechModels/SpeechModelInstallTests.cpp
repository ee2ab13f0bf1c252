/*
 * Follows a speech model from the hub's file list to a finished folder: parsing the list, checking
 * received bytes, writing the manifest, putting a staged folder in place, and judging folders that
 * are damaged or chosen by hand. A small set of fake model files feeds most tests, with sizes and
 * digests computed from their content so that the unmodified set passes. Refusal tests then change
 * one thing in that set and expect a particular problem, or simply a refusal. Folder tests work
 * below the fixture's own root and always stage before putting in place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "Foundation/JsonWriter.hpp"
#include "Foundation/Sha256.hpp"
#include "SpeechModels/SpeechModelCatalog.hpp"
#include "SpeechModels/SpeechModelInstall.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

namespace install = SpeechModelInstall;

// Gives the digest as hex text, the form in which the list and HubFile carry it.
std::string sha256Of(std::string_view bytes) {
    Sha256 digest;
    digest.update(bytes);
    return digest.finishHex();
}

// A small file of the tree as the hub lists it.
nlohmann::json smallEntry(const std::string& path, const std::string& content) {
    // Size and oid come from the content, so the entry agrees with the bytes until a test alters
    // it.
    return {
        {"type", "file"}, {"path", path}, {"size", content.size()}, {"oid", install::FileCheck::gitBlobId(content)}};
}

// A large file's real digest is the SHA-256 under "lfs". The outer oid is only a well-formed
// filler of 40 characters that matches no content. The size appears twice, and the parser refuses
// a list where the two differ.
nlohmann::json largeEntry(const std::string& path, const std::string& content) {
    return {{"type", "file"},
            {"path", path},
            {"size", content.size()},
            {"oid", std::string(40, 'a')},
            {"lfs", {{"oid", sha256Of(content)}, {"size", content.size()}, {"pointerSize", 134}}}};
}

// A safetensors file of one tensor: the header's length, the header, the data.
std::string tensors() {
    // One F32 value takes four bytes, which is why the offsets run from 0 to 4 and four data bytes
    // follow the header.
    std::string header = R"({"w":{"dtype":"F32","shape":[1],"data_offsets":[0,4]}})";
    std::string bytes(8, '\0');
    // Writes the header's length in the first eight bytes, lowest byte first. The header is 54
    // characters, so byte 0 is 0x36 and the other seven are zero; the whole file is 8 + 54 + 4 =
    // 66 bytes.
    for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((header.size() >> (8 * i)) & 0xff);
    return bytes + header + std::string(4, '\1');
}

const std::string kConfig =
    R"({"model_type":"whisper","d_model":384,"vocab_size":51865,"encoder_layers":4,"decoder_layers":4,"num_mel_bins":80})";
// Three languages are listed here, and the installed-model test expects languageCount to return
// that 3.
const std::string kGeneration =
    R"({"lang_to_id":{"<|en|>":50259,"<|de|>":50261,"<|es|>":50262},"is_multilingual":true})";

// Returned by value, so a test may edit its copy freely. The map iterates by name, which puts
// merges.txt before model.safetensors. The set holds both forms of tokenizer: tokenizer.json, and
// vocab.json with merges.txt.
std::map<std::string, std::string> modelFiles() {
    return {{"config.json", kConfig},          {"generation_config.json", kGeneration},
            {"model.safetensors", tensors()},  {"vocab.json", R"({"a":0})"},
            {"merges.txt", "#version: 0.2\n"}, {"tokenizer.json", R"({"model":{}})"}};
}

TEST(SpeechModelTree, KeepsTheModelsFilesInOrderWithTheirSizesAndDigests) {
    auto files = modelFiles();
    nlohmann::json tree = nlohmann::json::array();
    tree.push_back(smallEntry("README.md", "# a model"));
    tree.push_back(smallEntry("tokenizer_config.json", "{}"));
    tree.push_back({{"type", "directory"}, {"path", "onnx"}, {"oid", std::string(40, 'b')}, {"size", 0}});
    for (const auto& [name, content] : files)
        tree.push_back(name == "model.safetensors" ? largeEntry(name, content) : smallEntry(name, content));
    auto parsed = install::parseTree(writeJson(tree));
    std::vector<std::string> names;
    for (const auto& file : parsed) names.push_back(file.path);
    EXPECT_EQ(names, (std::vector<std::string>{"config.json", "generation_config.json", "model.safetensors",
                                               "vocab.json", "merges.txt", "tokenizer.json"}));
    EXPECT_EQ(parsed[2].size, static_cast<int64_t>(files["model.safetensors"].size()));
    EXPECT_EQ(parsed[2].sha256, sha256Of(files["model.safetensors"]));
    // A small file has no "lfs" part, so it carries no SHA-256 and can be checked only by its git
    // id.
    EXPECT_FALSE(parsed[0].sha256);
    EXPECT_EQ(parsed[0].gitOid, install::FileCheck::gitBlobId(kConfig));
}

TEST(SpeechModelTree, ARepliesThatIsNoModelsListIsRefused) {
    // The model's list with one change; entries are found by their file's name.
    using Change = std::function<void(nlohmann::json&)>;
    // Builds a complete, acceptable list, applies one change in place and returns the reply as
    // text. Whatever the parser then refuses is due to that change.
    auto withFiles = [](Change change) {
        nlohmann::json tree = nlohmann::json::array();
        for (const auto& [name, content] : modelFiles())
            tree.push_back(name == "model.safetensors" ? largeEntry(name, content) : smallEntry(name, content));
        change(tree);
        return writeJson(tree);
    };
    // The explicit reference return matters: with a deduced type the lambda would return a copy,
    // and edits would never reach the tree. A name that is not in the list throws, so a misspelt
    // case cannot quietly test an unchanged list.
    auto entry = [](nlohmann::json& tree, const std::string& path) -> nlohmann::json& {
        for (auto& item : tree)
            if (item["path"] == path) return item;
        throw std::logic_error("no " + path);
    };
    auto without = [](std::vector<std::string> paths) {
        // Captures the paths by copy because this inner function is called after the outer one has
        // returned.
        return [paths](nlohmann::json& tree) {
            nlohmann::json kept = nlohmann::json::array();
            for (auto& item : tree)
                if (std::find(paths.begin(), paths.end(), item["path"].get<std::string>()) == paths.end())
                    kept.push_back(item);
            tree = kept;
        };
    };
    // Removing tokenizer.json alone would leave vocab.json and merges.txt as a tokenizer, so that
    // case removes merges.txt too. Index 1 in the last case is generation_config.json, second in
    // name order.
    struct Case {
        const char* name;
        std::string reply;
    } cases[] = {
        {"not JSON", "<html>"},
        {"an object", R"({"error":"Repository not found"})"},
        {"no weights", withFiles(without({"model.safetensors"}))},
        {"no config", withFiles(without({"config.json"}))},
        {"no generation config", withFiles(without({"generation_config.json"}))},
        {"no tokenizer", withFiles(without({"tokenizer.json", "merges.txt"}))},
        {"a negative size", withFiles([&](nlohmann::json& t) { entry(t, "config.json")["size"] = -1; })},
        {"a short oid", withFiles([&](nlohmann::json& t) { entry(t, "config.json")["oid"] = "abc"; })},
        {"an upper-case oid",
         withFiles([&](nlohmann::json& t) { entry(t, "vocab.json")["oid"] = std::string(40, 'A'); })},
        {"a bad large-file digest",
         withFiles([&](nlohmann::json& t) { entry(t, "model.safetensors")["lfs"]["oid"] = "0"; })},
        {"two sizes", withFiles([&](nlohmann::json& t) { entry(t, "model.safetensors")["lfs"]["size"] = 5; })},
        {"an entry without path", withFiles([](nlohmann::json& t) { t[1].erase("path"); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every refusal must arrive as a SpeechModelError, including text that is not JSON at all.
        // Another exception type is not caught here and fails the test.
        try {
            install::parseTree(c.reply);
            ADD_FAILURE() << "accepted";
        } catch (const SpeechModelError& error) {
            EXPECT_EQ(error.failure().problem, SpeechModelProblem::listUnreadable);
        }
    }
}

// Git hashes a header before the content, "blob 6" and a zero byte for these six bytes, so a plain
// SHA-1 of the content would not match.
TEST(SpeechModelFileCheck, TheGitBlobIdIsGitsOwn) {
    // `printf 'hello\n' | git hash-object --stdin`
    EXPECT_EQ(install::FileCheck::gitBlobId("hello\n"), "ce013625030ba8dba906f756967f9e9ca394464a");
    EXPECT_EQ(install::FileCheck::gitBlobId(""), "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391");
}

// The changed contents keep the original 17 bytes, so only the digest can give them away. Five
// bytes out of 17 have a wrong digest as well but report wrongSize, so size is judged first. The
// large file passes although its git id is a filler: when a SHA-256 is listed, that is what
// counts.
TEST(SpeechModelFileCheck, TheBytesMustBeTheFileListed) {
    const std::string content = "{\"d_model\": 384}\n";
    HubFile small{"config.json", static_cast<int64_t>(content.size()), install::FileCheck::gitBlobId(content), {}};
    HubFile large{"model.safetensors", static_cast<int64_t>(content.size()), std::string(40, 'a'), sha256Of(content)};
    struct Case {
        const char* name;
        HubFile file;
        std::string received;
        std::optional<SpeechModelProblem> problem;
    } cases[] = {
        {"a small file", small, content, std::nullopt},
        {"a large file", large, content, std::nullopt},
        {"a small file changed", small, "{\"d_model\": 385}\n", SpeechModelProblem::wrongDigest},
        {"a large file changed", large, "{\"d_model\": 385}\n", SpeechModelProblem::wrongDigest},
        {"cut short", large, content.substr(0, 5), SpeechModelProblem::wrongSize},
        {"too long", small, content + "x", SpeechModelProblem::wrongSize},
        {"nothing", small, "", SpeechModelProblem::wrongSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install::FileCheck check(c.file);
        // In two pieces, as a transfer brings them.
        size_t half = c.received.size() / 2;
        check.update(c.received.data(), half);
        check.update(c.received.data() + half, c.received.size() - half);
        // Asked before finish(), so a transfer can learn that it has received more than was listed
        // without waiting for the end.
        EXPECT_EQ(check.isTooLong(), c.received.size() > content.size());
        auto failure = check.finish();
        EXPECT_EQ(failure ? std::optional(failure->problem) : std::nullopt, c.problem);
    }
}

// A set drops duplicates, so 11 entries from 11 problems means that no two share a sentence.
TEST(SpeechModelSentences, EachProblemHasItsOwnSentence) {
    std::set<std::string> sentences;
    for (auto problem :
         {SpeechModelProblem::connectionLost, SpeechModelProblem::unreachable, SpeechModelProblem::serverError,
          SpeechModelProblem::notOffered, SpeechModelProblem::listUnreadable, SpeechModelProblem::wrongSize,
          SpeechModelProblem::wrongDigest, SpeechModelProblem::diskFull, SpeechModelProblem::cannotWrite,
          SpeechModelProblem::notAModelFolder, SpeechModelProblem::insecureServer}) {
        auto text = install::sentence(problem);
        EXPECT_EQ(text.back(), '.');
        sentences.insert(text);
    }
    EXPECT_EQ(sentences.size(), 11U);
    // A server never reached is named, so the person can tell which address to check.
    EXPECT_EQ(install::sentence(SpeechModelProblem::unreachable, "huggingface.co"),
              "The model server at huggingface.co couldn't be reached, so nothing was downloaded. Check the network "
              "connection and try again.");
    // A used-up quota and a file-size limit are reported like a full disk; a permission error is a
    // different problem.
    EXPECT_EQ(install::writeProblem(ENOSPC), SpeechModelProblem::diskFull);
    EXPECT_EQ(install::writeProblem(EDQUOT), SpeechModelProblem::diskFull);
    EXPECT_EQ(install::writeProblem(EFBIG), SpeechModelProblem::diskFull);
    EXPECT_EQ(install::writeProblem(EACCES), SpeechModelProblem::cannotWrite);
    // A refused (403) and a missing (404) repository look the same to the person: the model is not
    // offered.
    EXPECT_EQ(install::statusProblem(404), SpeechModelProblem::notOffered);
    EXPECT_EQ(install::statusProblem(403), SpeechModelProblem::notOffered);
    EXPECT_EQ(install::statusProblem(500), SpeechModelProblem::serverError);
}

// Reading back what manifest() wrote gives the repository and each file's size; the digests are
// not part of the parsed result. The refused texts include names that lead out of the folder or
// into a subfolder, a negative size, a list where a map belongs, and a missing repository.
TEST(SpeechModelManifest, NamesEveryFileWithItsSizeAndNothingOutsideTheFolder) {
    std::vector<HubFile> files = {{"config.json", 12, std::string(40, 'a'), {}},
                                  {"model.safetensors", 99, std::string(40, 'b'), std::string(64, 'c')}};
    auto parsed = install::parseManifest(install::manifest("openai/whisper-tiny", files));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->repository, "openai/whisper-tiny");
    EXPECT_EQ(parsed->files, (std::map<std::string, int64_t>{{"config.json", 12}, {"model.safetensors", 99}}));
    for (const char* text :
         {R"({"repository":"a/b","files":{"../config.json":1}})",
          R"({"repository":"a/b","files":{"sub/config.json":1}})", R"({"repository":"a/b","files":{".files.json":1}})",
          R"({"repository":"a/b","files":{"config.json":-1}})", R"({"repository":"a/b","files":[]})", R"({"files":{}})",
          "[]", "{"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(install::parseManifest(text));
    }
}

// Gives each test an install target below its own root, with the path taken from the catalog so
// that these tests use the same folder layout.
class SpeechModelFolderTest : public test::IsolatedTest {
protected:
    std::filesystem::path target() const {
        return *SpeechModelCatalog::installedFolder(home.root() / "state", "openai/whisper-tiny");
    }

    // Stages the files as a download would and puts them in place.
    std::vector<HubFile> installModel(const std::map<std::string, std::string>& files) {
        // The order matters: staging begins first, the files are written there, and only then does
        // putInPlace move the result to the target. Sizes and ids are computed from what was
        // written.
        install::beginStaging(target());
        std::vector<HubFile> listed;
        for (const auto& [name, content] : files) {
            test::writeFile(install::stagingFolder(target()) / name, content);
            listed.push_back({name, static_cast<int64_t>(content.size()), install::FileCheck::gitBlobId(content), {}});
        }
        install::putInPlace(install::stagingFolder(target()), target(), "openai/whisper-tiny", listed);
        return listed;
    }
};

// The folder and its parent are open to the owner alone (0700) and the files are 0600, manifest
// included. The staging folder must be gone once the model is in place.
TEST_F(SpeechModelFolderTest, AnInstalledModelIsWholePrivateAndEndsWithItsManifest) {
    installModel(modelFiles());
    EXPECT_TRUE(install::isWhole(target()));
    EXPECT_FALSE(std::filesystem::exists(install::stagingFolder(target())));
    EXPECT_EQ(test::modeOf(target()), 0700U);
    EXPECT_EQ(test::modeOf(target().parent_path()), 0700U);
    for (const auto& [name, content] : modelFiles()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::readFile(target() / name), content);
        EXPECT_EQ(test::modeOf(target() / name), 0600U);
    }
    EXPECT_EQ(test::modeOf(target() / install::kManifestName), 0600U);
    auto manifest = install::parseManifest(test::readFile(target() / install::kManifestName));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->files.size(), modelFiles().size());
    int64_t bytes = 0;
    for (const auto& [name, content] : modelFiles()) bytes += static_cast<int64_t>(content.size());
    // The manifest counts towards the size on disk, although its own file map does not list it.
    EXPECT_EQ(install::sizeOnDisk(target()),
              bytes + static_cast<int64_t>(std::filesystem::file_size(target() / install::kManifestName)));
    EXPECT_EQ(install::languageCount(target()), 3);
}

// Each case starts from an accepted folder and spoils one thing. A single extra byte is enough to
// fail, because sizes must match the manifest exactly.
TEST_F(SpeechModelFolderTest, AFolderMissingAFileOrAByteIsNotWhole) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
    } cases[] = {
        {"no manifest", [](const auto& f) { std::filesystem::remove(f / install::kManifestName); }},
        {"a file gone", [](const auto& f) { std::filesystem::remove(f / "vocab.json"); }},
        {"a file cut", [](const auto& f) { std::filesystem::resize_file(f / "model.safetensors", 3); }},
        {"a file longer", [](const auto& f) { test::writeFile(f / "config.json", kConfig + " "); }},
        {"a file a link",
         [](const auto& f) {
             // Reading through the link gives the right content and size, so only a look at the
             // file's type can refuse this.
             std::filesystem::rename(f / "merges.txt", f / "merges.real");
             std::filesystem::create_symlink(f / "merges.real", f / "merges.txt");
         }},
        {"a manifest without the weights",
         [](const auto& f) {
             // The one file listed is present with its correct size, so the refusal comes from the
             // manifest not naming the weights.
             test::writeFile(f / install::kManifestName,
                             R"({"repository":"openai/whisper-tiny","files":{"config.json":)" +
                                 std::to_string(kConfig.size()) + "}}");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Installs over the folder damaged by the previous case, which restores it. The assertion
        // that follows ensures a later refusal comes from this case's damage.
        installModel(modelFiles());
        ASSERT_TRUE(install::isWhole(target()));
        c.damage(target());
        EXPECT_FALSE(install::isWhole(target()));
    }
}

// added_tokens.json exists only in the older set. Its absence afterwards shows that the folder is
// replaced and not merged, which would leave files the new manifest doesn't know.
TEST_F(SpeechModelFolderTest, ANewInstallReplacesTheOlderOneWhole) {
    auto files = modelFiles();
    files["added_tokens.json"] = "{}";
    installModel(files);
    auto newer = modelFiles();
    newer["config.json"] = kConfig + "\n";
    installModel(newer);
    EXPECT_TRUE(install::isWhole(target()));
    EXPECT_EQ(test::readFile(target() / "config.json"), kConfig + "\n");
    EXPECT_FALSE(std::filesystem::exists(target() / "added_tokens.json"));
    EXPECT_FALSE(std::filesystem::exists(install::stagingFolder(target())));
}

TEST_F(SpeechModelFolderTest, RemovingTakesTheWholeFolderAndLeftoversGo) {
    installModel(modelFiles());
    install::remove(target());
    EXPECT_FALSE(std::filesystem::exists(target()));
    install::beginStaging(target());
    test::writeFile(install::stagingFolder(target()) / "model.safetensors", "half");
    // Takes the parent that holds all models, not one target: it clears the half-filled staging
    // folder and leaves the parent itself.
    install::removeLeftovers(target().parent_path());
    EXPECT_FALSE(std::filesystem::exists(install::stagingFolder(target())));
    EXPECT_TRUE(std::filesystem::exists(target().parent_path()));
}

// A chosen folder needs no manifest, since none is written here. tokenizer.json is left out from
// the start so that vocab.json and merges.txt are the only tokenizer; otherwise removing
// merges.txt would not make the folder unusable. Eight 0xff bytes claim a header far longer than
// the one byte behind them, and "abc" is shorter than the length field itself.
TEST_F(SpeechModelFolderTest, AChosenFolderMustHoldAWhisperModel) {
    const auto folder = home.root() / "chosen";
    auto make = [&](std::function<void(std::map<std::string, std::string>&)> change) {
        // Clears the previous case's files, which would otherwise stand in for the ones this case
        // removes.
        std::filesystem::remove_all(folder);
        auto files = modelFiles();
        files.erase("tokenizer.json");
        change(files);
        for (const auto& [name, content] : files) test::writeFile(folder / name, content);
    };
    make([](auto&) {});
    EXPECT_EQ(install::checkChosenFolder(folder), std::nullopt);
    struct Case {
        const char* name;
        std::function<void(std::map<std::string, std::string>&)> change;
    } cases[] = {
        {"no config", [](auto& f) { f.erase("config.json"); }},
        {"another model's config", [](auto& f) { f["config.json"] = R"({"model_type":"bert","d_model":1})"; }},
        {"a config without its sizes", [](auto& f) { f["config.json"] = R"({"model_type":"whisper"})"; }},
        {"a config that is no JSON", [](auto& f) { f["config.json"] = "model_type=whisper"; }},
        {"no generation config", [](auto& f) { f.erase("generation_config.json"); }},
        {"no weights", [](auto& f) { f.erase("model.safetensors"); }},
        {"weights without a header", [](auto& f) { f["model.safetensors"] = std::string(8, '\xff') + "x"; }},
        {"weights too short", [](auto& f) { f["model.safetensors"] = "abc"; }},
        {"no merges and no tokenizer", [](auto& f) { f.erase("merges.txt"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.change);
        auto failure = install::checkChosenFolder(folder);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->problem, SpeechModelProblem::notAModelFolder);
    }
    // A folder that does not exist comes back as a failure too, not as an exception.
    EXPECT_TRUE(install::checkChosenFolder(home.root() / "nowhere"));
}

// A configuration that is not a file to read (a FIFO, a folder, 3 GB that take no disk) is
// refused from what its descriptor says, before a read: none hangs the check or fills the memory.
TEST_F(SpeechModelFolderTest, AChosenFolderWhoseConfigurationIsNoFileIsRefusedUnread) {
    const auto folder = home.root() / "chosen";
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a FIFO", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a folder", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
        {"a huge sparse file",
         [](const std::filesystem::path& file) {
             test::writeFile(file, "{}");
             // Extends the two-byte file without writing the rest. The 64-bit type is needed
             // because 3 << 30 is 3221225472, beyond a 32-bit int.
             std::filesystem::resize_file(file, uint64_t{3} << 30);
         }},
    };
    for (const auto& c : cases)
        for (const char* name : {"config.json", "generation_config.json"}) {
            SCOPED_TRACE(std::string(c.name) + " as " + name);
            std::filesystem::remove_all(folder);
            auto files = modelFiles();
            files.erase("tokenizer.json");
            // Leaves the name free for make: mkfifo fails if the path already exists. The other
            // files are written first, which also ensures the folder is there.
            files.erase(name);
            for (const auto& [file, content] : files) test::writeFile(folder / file, content);
            c.make(folder / name);
            auto failure = install::checkChosenFolder(folder);
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->problem, SpeechModelProblem::notAModelFolder);
        }
}

}  // namespace
}  // namespace corvane
