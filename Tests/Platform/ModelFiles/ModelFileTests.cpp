// A model's files are checked by the descriptor they are read through before any read: what is
// not a regular file is refused, a small file past its cap is refused unread, weights are mapped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ModelFiles/ModelFile.hpp"
#include "Platform/ModelFiles/WhisperFileError.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "corvane-model-file-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
};

// A file of `bytes` that takes no disk: all of it a hole.
void makeSparse(const fs::path& file, off_t bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, bytes), 0);
    ::close(fd);
}

constexpr off_t kHuge = off_t{3} << 30;

struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string refusal;  // empty: read
};

std::vector<Case> damagedFiles() {
    return {
        {"missing", [](const fs::path&) {}, "config.json: cannot be opened"},
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "config.json: is not a regular file"},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "config.json: is a folder, not a file"},
        {"a huge sparse file", [](const fs::path& file) { makeSparse(file, kHuge); },
         "config.json: holds 3221225472 bytes, more than such a file ever does"},
    };
}

TEST(ModelFileTest, ASmallFileIsReadWholeUpToItsCap) {
    Folder folder;
    const fs::path file = folder.path / "config.json";
    std::ofstream(file) << R"({"d_model": 384})";
    EXPECT_EQ(readModelTextFile(file), R"({"d_model": 384})");
    // At the cap exactly it is read; one byte past, refused.
    EXPECT_EQ(readModelTextFile(file, 16).size(), 16u);
    EXPECT_THROW(readModelTextFile(file, 15), WhisperFileError);
}

TEST(ModelFileTest, ASmallFileThatIsNotOneIsRefusedBeforeAnyRead) {
    for (const Case& c : damagedFiles()) {
        Folder folder;
        const fs::path file = folder.path / "config.json";
        c.make(file);
        try {
            readModelTextFile(file);
            ADD_FAILURE() << c.name << " was read";
        } catch (const WhisperFileError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.refusal, 0), 0u) << c.name << ": " << error.what();
        }
    }
}

TEST(ModelFileTest, WeightsAreMappedAndWhatIsNoFileIsRefused) {
    struct Weights {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string refusal;
    };
    for (const Weights& c : std::vector<Weights>{
             {"missing", [](const fs::path&) {}, "model.safetensors: cannot be opened"},
             {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
              "model.safetensors: is not a regular file"},
             {"a folder", [](const fs::path& file) { fs::create_directory(file); },
              "model.safetensors: is a folder, not a file"},
             {"empty", [](const fs::path& file) { std::ofstream{file}; }, "model.safetensors: is empty"},
         }) {
        Folder folder;
        const fs::path file = folder.path / "model.safetensors";
        c.make(file);
        try {
            MappedModelFile mapped(file);
            ADD_FAILURE() << c.name << " was mapped";
        } catch (const WhisperFileError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.refusal, 0), 0u) << c.name << ": " << error.what();
        }
    }
    // A huge file is mapped, not read: its size is there to be checked before a page is touched.
    Folder folder;
    makeSparse(folder.path / "model.safetensors", kHuge);
    const MappedModelFile mapped(folder.path / "model.safetensors");
    EXPECT_EQ(mapped.bytes().size(), static_cast<std::size_t>(kHuge));
}

}  // namespace
}  // namespace corvane
