/*
 * Copies folder trees to new places without replacing what is there, and carries former settings
 * over once. perform() runs each move that has no marker yet: copyTree() opens both ends,
 * copyFolder() descends by directory descriptors, and copyFile() brings each file in under a
 * temporary name. The helpers report errors by throwing, and perform() catches them per move, so a
 * marker is written only after the whole tree went through. migrateDefaults() works apart from
 * this, with a sentinel key in the store in place of a marker file.
 */
#include "CorvaneApp/Services/LaunchRules/IdentityMigration.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

struct MigrationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& what, int error) { throw MigrationError(what + ": " + std::strerror(error)); }

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    // Takes ownership of `fd`. A negative value is accepted, so a caller can wrap the result of an
    // open directly and test get() afterwards.
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// O_NOFOLLOW covers only the last part of a path. Below the top folders each open names a single
// entry relative to an open parent, so there it covers every step.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens the folder `name` below `parent` as the destination, creating it 0700 when missing. A
// symbolic link or a file in its place is an error: writing through it would land elsewhere.
int openDestinationFolder(int parent, const char* name) {
    // EEXIST is no error here: the openat() below settles whether the existing entry is a real
    // folder. A folder that already exists keeps its mode.
    if (::mkdirat(parent, name, kPrivateFolderMode) != 0 && errno != EEXIST) fail("cannot create folder", errno);
    int fd = ::openat(parent, name, kDirectoryFlags);
    if (fd < 0) fail("cannot open folder", errno);
    return fd;
}

std::vector<std::string> entriesOf(int folder) {
    // closedir() also closes the descriptor its stream was made from, so the stream gets a
    // duplicate and the caller's `folder` stays open.
    int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) fail("cannot read folder", errno);
    DIR* stream = ::fdopendir(copy);
    if (!stream) {
        // Saved first, because close() may overwrite errno.
        int error = errno;
        ::close(copy);
        fail("cannot read folder", error);
    }
    std::vector<std::string> names;
    errno = 0;
    while (dirent* entry = ::readdir(stream)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        // readdir() returns null both at the end and on failure, and only errno tells them apart,
        // so it is cleared before each call.
        errno = 0;
    }
    int error = errno;
    ::closedir(stream);
    if (error != 0) fail("cannot read folder", error);
    return names;
}

// The process id and the counter keep names apart between processes and within one: "a.txt" in
// process 42 first becomes ".a.txt.corvane-move-42-0".
std::string temporaryName(const std::string& name) {
    static std::atomic<unsigned> counter{0};
    return "." + name + ".corvane-move-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Copies one regular file into a temporary file beside the destination and moves it into place
// only when nothing has appeared under the destination name meanwhile. Answers 1 when copied.
int copyFile(int sourceFolder, const std::string& sourceName, int destinationFolder, const std::string& name) {
    // O_NONBLOCK keeps the open from hanging if a pipe has taken the file's place since the
    // listing; the fstat() below then turns it away.
    Descriptor source(::openat(sourceFolder, sourceName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (source.get() < 0) fail("cannot open file", errno);
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) fail("cannot read file", errno);
    if (!S_ISREG(info.st_mode)) return 0;  // replaced by something else since it was listed
    mode_t mode = kPrivateFileMode | ((info.st_mode & S_IXUSR) ? S_IXUSR : 0);

    std::string temporary = temporaryName(name);
    int out =
        ::openat(destinationFolder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0) fail("cannot create file", errno);
    auto discard = [&] { ::unlinkat(destinationFolder, temporary.c_str(), 0); };
    {
        Descriptor target(out);
        std::vector<char> buffer(1 << 16);
        for (;;) {
            ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR) continue;
                int error = errno;
                discard();
                fail("cannot read file", error);
            }
            if (got == 0) break;
            // write() may take fewer bytes than asked, so `done` advances until the whole block is
            // out.
            for (ssize_t done = 0; done < got;) {
                ssize_t wrote = ::write(target.get(), buffer.data() + done, static_cast<size_t>(got - done));
                if (wrote < 0) {
                    if (errno == EINTR) continue;
                    int error = errno;
                    discard();
                    fail("cannot write file", error);
                }
                done += wrote;
            }
        }
        // The umask may have removed bits from the mode given at creation, so it is set again.
        // fsync() comes before the rename so that the final name does not appear ahead of the
        // contents.
        if (::fchmod(target.get(), mode) != 0 || ::fsync(target.get()) != 0) {
            int error = errno;
            discard();
            fail("cannot write file", error);
        }
    }
    // The check for an existing name and the rename are one step in the kernel. The earlier look
    // in copyFolder() only saves a needless copy and could not exclude a file that appears in
    // between.
    if (::renameat2(destinationFolder, temporary.c_str(), destinationFolder, name.c_str(), RENAME_NOREPLACE) == 0)
        return 1;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without no-replace renames: a hard link refuses an existing name too.
        if (::linkat(destinationFolder, temporary.c_str(), destinationFolder, name.c_str(), 0) == 0) {
            // The file now has two names; removing the temporary one leaves the copy under its
            // final name.
            discard();
            return 1;
        }
        error = errno;
    }
    discard();
    // Something took the name meanwhile. It is kept, and the file counts as not copied rather than
    // as a failure.
    if (error == EEXIST) return 0;
    fail("cannot move file into place", error);
}

// Merges `source` into `destination`: a subfolder that exists on both sides is entered, not
// skipped. An error ends the whole move, but files already copied stay, and the next attempt
// passes over them. Each level keeps two descriptors open until its subtree is done.
int copyFolder(int source, int destination) {
    int copied = 0;
    for (const std::string& name : entriesOf(source)) {
        struct stat info {};
        if (::fstatat(source, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) fail("cannot read item", errno);
        if (S_ISDIR(info.st_mode)) {
            Descriptor child(::openat(source, name.c_str(), kDirectoryFlags));
            if (child.get() < 0) fail("cannot open folder", errno);
            Descriptor target(openDestinationFolder(destination, name.c_str()));
            copied += copyFolder(child.get(), target.get());
        } else if (S_ISREG(info.st_mode)) {
            struct stat existing {};
            // An entry of any kind under this name, a dangling link included, keeps its place.
            // Only ENOENT means the name is free.
            if (::fstatat(destination, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) continue;
            if (errno != ENOENT) fail("cannot read item", errno);
            copied += copyFile(source, name, destination, name);
        }
        // Symbolic links, sockets, pipes and devices are left behind.
    }
    return copied;
}

// The whole tree at `from` into `to`; answers the number of files copied.
int copyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) fail("cannot read folder", errno);
    std::string toName = to.filename().string();
    // The parent of `to` must exist already; perform() creates it before calling.
    Descriptor parent(::open(to.parent_path().c_str(), kDirectoryFlags));
    if (parent.get() < 0) fail("cannot open folder", errno);
    // lstat() was used above, so a symbolic link at `from` is neither a folder nor a regular file.
    // It falls through to 0 without an error, and perform() then writes the marker for it.
    if (S_ISDIR(info.st_mode)) {
        Descriptor source(::open(from.c_str(), kDirectoryFlags));
        if (source.get() < 0) fail("cannot open folder", errno);
        Descriptor target(openDestinationFolder(parent.get(), toName.c_str()));
        return copyFolder(source.get(), target.get());
    }
    if (S_ISREG(info.st_mode)) {
        Descriptor source(::open(from.parent_path().c_str(), kDirectoryFlags));
        if (source.get() < 0) fail("cannot open folder", errno);
        struct stat existing {};
        if (::fstatat(parent.get(), toName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return 0;
        return copyFile(source.get(), from.filename().string(), parent.get(), toName);
    }
    return 0;
}

// Marker file names are built from this hash, so its result must stay the same from launch to
// launch. Changing it would make finished moves run again and bring back files deleted since.
uint64_t fnv1a(std::string_view bytes) {
    uint64_t hash = 1469598103934665603ULL;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ULL;
    }
    return hash;
}

}  // namespace

std::filesystem::path IdentityMigration::Legacy::defaultsFile(const std::filesystem::path& configBase) {
    return configBase / supportDirectory / "defaults.json";
}

std::vector<IdentityMigration::Move> IdentityMigration::standardCandidates(
    const std::filesystem::path& home, const std::filesystem::path& applicationSupport) {
    return {
        Move{home / Legacy::dotDirectory, home / ".corvane"},
        Move{applicationSupport / Legacy::supportDirectory, applicationSupport / "Corvane"},
        Move{home / Legacy::workspaceDirectory, home / "Corvane"},
    };
}

IdentityMigration::Plan IdentityMigration::plan(const std::vector<Move>& candidates, bool hasLegacyHooks,
                                                const std::function<bool(const std::filesystem::path&)>& exists) {
    Plan result;
    for (const Move& move : candidates)
        if (exists(move.from)) result.copies.push_back(move);
    result.reinstallsHooks = hasLegacyHooks;
    return result;
}

bool IdentityMigration::existsWithoutFollowing(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::filesystem::path IdentityMigration::standardMarkerFolder() { return locations::configFolder() / "identity-moves"; }

std::filesystem::path IdentityMigration::markerFile(const Move& move, const std::filesystem::path& markerFolder) {
    // A path cannot contain a null character, so the separator keeps different pairs apart: "/a"
    // with "/b/c" and "/a/b" with "/c" would otherwise give the same key.
    std::string key = move.from.string() + '\0' + move.to.string();
    char name[32];
    std::snprintf(name, sizeof name, "move-%016llx", static_cast<unsigned long long>(fnv1a(key)));
    return markerFolder / name;
}

std::vector<IdentityMigration::Move> IdentityMigration::perform(const std::vector<Move>& moves,
                                                                const std::filesystem::path& markerFolder) {
    std::vector<Move> made;
    for (const Move& move : moves) {
        std::filesystem::path marker = markerFile(move, markerFolder);
        if (existsWithoutFollowing(marker)) continue;
        // The try block is inside the loop so that one failed move does not stop those after it.
        try {
            createFolders(move.to.parent_path(), kPrivateFolderMode);
            int copied = copyTree(move.from, move.to);
            // A move that copied nothing is not reported, yet still gets its marker. If writing
            // the marker fails, the move stays in `made` but runs again at the next launch, when
            // existing files are skipped.
            if (copied > 0) made.push_back(move);
            nlohmann::json record = {{"from", move.from.string()},
                                     {"to", move.to.string()},
                                     {"movedAt", Date::now().milliseconds()},
                                     {"files", copied}};
            writeFileAtomically(marker, writeJson(record, kCompactSorted), kPrivateFileMode, kPrivateFolderMode);
        } catch (const std::exception&) {
            Log::migration().error(std::string("could not migrate ") + std::string(kPrivate) + " — " +
                                   std::string(kPrivate));
        }
    }
    return made;
}

int IdentityMigration::migrateDefaults(const std::filesystem::path& formerDefaultsFile, DefaultsStore& into,
                                       std::string_view sentinel) {
    if (into.contains(sentinel)) return 0;
    int carried = 0;
    if (auto contents = readPersonalTextFile(formerDefaultsFile)) {
        if (auto former = parseJson(*contents); former && former->is_object()) {
            for (const auto& [key, value] : former->items()) {
                // Values already in `into` win over former ones, and neither they nor nulls are
                // counted.
                if (value.is_null() || into.contains(key)) continue;
                into.set(key, value);
                ++carried;
            }
        }
    }
    // Set after the values, so an exception while carrying them over leaves the sentinel unset and
    // the next call tries again, skipping keys that already arrived.
    into.set(sentinel, true);
    return carried;
}

void IdentityMigration::flagPermissionReview(DefaultsStore& defaults) { defaults.set(kPermissionsNeedReview, true); }

bool IdentityMigration::needsPermissionReview(const DefaultsStore& defaults) {
    auto value = defaults.value(kPermissionsNeedReview);
    // Only a stored boolean true counts; a missing key or a value of another type, such as the
    // text "true", means no review.
    return value && value->is_boolean() && value->get<bool>();
}

void IdentityMigration::clearPermissionReview(DefaultsStore& defaults) { defaults.remove(kPermissionsNeedReview); }

}  // namespace corvane
