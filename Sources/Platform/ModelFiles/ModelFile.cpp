#include "Platform/ModelFiles/ModelFile.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/ModelFiles/WhisperFileError.hpp"

namespace corvane {

namespace {

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& why) {
    throw WhisperFileError(path.filename().string() + ": " + why);
}

// The file opened for reading, and what it is, by the descriptor the reads will use: a name
// swapped between a check and the open cannot slip another file in.
class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {
        if (fd_ < 0) refuse(path, std::string("cannot be opened (") + std::strerror(errno) + ")");
        if (::fstat(fd_, &facts_) != 0) {
            ::close(fd_);
            refuse(path, "cannot be read");
        }
        if (!S_ISREG(facts_.st_mode)) {
            ::close(fd_);
            refuse(path, S_ISDIR(facts_.st_mode) ? "is a folder, not a file" : "is not a regular file");
        }
    }
    ~OpenFile() { ::close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }
    std::uint64_t size() const { return static_cast<std::uint64_t>(facts_.st_size); }

private:
    int fd_ = -1;
    struct stat facts_ {};
};

}  // namespace

std::string readModelTextFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    const OpenFile file(path);
    if (file.size() > maxBytes)
        refuse(path, "holds " + std::to_string(file.size()) + " bytes, more than such a file ever does (" +
                         std::to_string(maxBytes) + ")");
    std::string text(static_cast<std::size_t>(file.size()), '\0');
    std::size_t have = 0;
    // Read no more than the size seen: a file that grows meanwhile is read as it was.
    while (have < text.size()) {
        const ssize_t got = ::read(file.fd(), text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) refuse(path, std::string("cannot be read (") + std::strerror(errno) + ")");
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    text.resize(have);
    return text;
}

MappedModelFile::MappedModelFile(const std::filesystem::path& path) {
    const OpenFile file(path);
    if (file.size() == 0) refuse(path, "is empty");
    size_ = static_cast<std::size_t>(file.size());
    void* data = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file.fd(), 0);
    if (data == MAP_FAILED) refuse(path, "cannot be mapped");
    data_ = static_cast<std::byte*>(data);
}

MappedModelFile::~MappedModelFile() { ::munmap(data_, size_); }

}  // namespace corvane
