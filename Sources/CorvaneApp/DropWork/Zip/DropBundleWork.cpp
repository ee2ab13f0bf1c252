/*
 * Packs files, folders and links into a new zip archive through libzip, which is loaded at run
 * time. zip() checks the inputs, opens an Archive, adds each item under its member name and closes
 * it; the file contents are read and the archive written in that last step. Reading trouble
 * travels inside as Unread and becomes a Failure at the edge. An Archive that is not closed
 * discards its work when it is destroyed.
 */
#include "CorvaneApp/DropWork/Zip/DropBundleWork.hpp"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <set>
#include <system_error>
#include <type_traits>

#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "Text/Text.hpp"

namespace corvane::DropBundleWork {

namespace {

using Path = std::filesystem::path;
using Failure = DropWork::Failure;

// What went wrong while gathering the entries: the item cannot be read.
struct Unread {};

// libzip, opened with the first archive rather than at start (it brings a cryptography library
// with it that nothing at start needs). Its calls, under their names without the prefix.
struct Libzip {
    // libzip() fills each pointer from the symbol of the same name with "zip_" before it. The
    // table is handed out only when all of them were found, so callers need not test a pointer.
    zip_t* (*open)(const char*, int, int*) = nullptr;
    void (*discard)(zip_t*) = nullptr;
    int (*close)(zip_t*) = nullptr;
    zip_source_t* (*source_buffer)(zip_t*, const void*, zip_uint64_t, int) = nullptr;
    zip_source_t* (*source_file)(zip_t*, const char*, zip_uint64_t, zip_int64_t) = nullptr;
    void (*source_free)(zip_source_t*) = nullptr;
    zip_int64_t (*dir_add)(zip_t*, const char*, zip_flags_t) = nullptr;
    zip_int64_t (*file_add)(zip_t*, const char*, zip_source_t*, zip_flags_t) = nullptr;
    int (*file_set_external_attributes)(zip_t*, zip_uint64_t, zip_flags_t, zip_uint8_t, zip_uint32_t) = nullptr;
    int (*file_set_mtime)(zip_t*, zip_uint64_t, time_t, zip_flags_t) = nullptr;
};

// The opened library; without it no archive can be written.
const Libzip& libzip() {
    // Worked out once, on the first call. A failed load is remembered too, so later calls throw
    // without trying again.
    static const Libzip* loaded = []() -> const Libzip* {
        void* handle = ::dlopen("libzip.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        static Libzip calls;
        auto find = [handle](auto& call, const char* name) {
            // `call` is a reference to the pointer field; without its reference the type is the
            // function pointer that dlsym's result is cast to.
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(handle, name));
            return call != nullptr;
        };
        const bool complete = find(calls.open, "zip_open") && find(calls.discard, "zip_discard") &&
                              find(calls.close, "zip_close") && find(calls.source_buffer, "zip_source_buffer") &&
                              find(calls.source_file, "zip_source_file") &&
                              find(calls.source_free, "zip_source_free") && find(calls.dir_add, "zip_dir_add") &&
                              find(calls.file_add, "zip_file_add") &&
                              find(calls.file_set_external_attributes, "zip_file_set_external_attributes") &&
                              find(calls.file_set_mtime, "zip_file_set_mtime");
        return complete ? &calls : nullptr;
    }();
    if (!loaded) throw Failure(Failure::Case::unwritable);
    return *loaded;
}

// Owns the libzip handle from the constructor until close() succeeds. Not copyable, since two
// owners would discard the same handle twice.
class Archive {
public:
    explicit Archive(const Path& at) {
        int error = 0;
        // ZIP_EXCL makes opening fail when something already exists at the path.
        archive_ = libzip().open(at.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
        if (!archive_) throw Failure(Failure::Case::unwritable);
    }
    ~Archive() {
        if (archive_) libzip().discard(archive_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Adds `item` and, for a folder, everything below it, as `name`.
    void add(const Path& item, const std::string& name) {
        struct stat info {};
        // lstat looks at the link itself, so a link is met as a link and not as the file or folder
        // behind it.
        if (::lstat(item.c_str(), &info) != 0) throw Unread{};
        if (S_ISLNK(info.st_mode)) {
            std::error_code error;
            const Path target = std::filesystem::read_symlink(item, error);
            if (error) throw Unread{};
            const std::string text = target.string();
            // A link's entry holds the target path as its content. The last argument hands the
            // copy to libzip, which frees it, so it has to come from malloc as dup() does it.
            zip_source_t* source = libzip().source_buffer(archive_, dup(text), text.size(), 1);
            finish(addFile(name, source), S_IFLNK | 0777, info);
        } else if (S_ISDIR(info.st_mode)) {
            // The slash at the end marks a folder entry. It is added before the children, so an
            // empty folder is kept as well.
            const zip_int64_t index = libzip().dir_add(archive_, (name + "/").c_str(), ZIP_FL_ENC_UTF_8);
            if (index < 0) throw Failure(Failure::Case::unwritable);
            finish(index, S_IFDIR | (info.st_mode & 07777), info);
            std::error_code error;
            std::vector<Path> children;
            for (std::filesystem::directory_iterator it(item, error), end; !error && it != end; it.increment(error))
                children.push_back(it->path());
            if (error) throw Unread{};
            // Directory order is up to the file system; sorting gives the same folder the same
            // entry order each time.
            std::sort(children.begin(), children.end());
            for (const Path& child : children) add(child, name + "/" + child.filename().string());
        } else if (S_ISREG(info.st_mode)) {
            // libzip reads the file only when the archive is closed; opening it now tells an
            // unreadable item before anything is written.
            if (::access(item.c_str(), R_OK) != 0) throw Unread{};
            // Start 0 and length 0 stand for the whole file. It must stay in place until close(),
            // which does the reading.
            zip_source_t* source = libzip().source_file(archive_, item.c_str(), 0, 0);
            finish(addFile(name, source), S_IFREG | (info.st_mode & 07777), info);
        }
    }

    // An empty folder entry made now, for the folder that holds several inputs.
    void folder(const std::string& name) {
        const zip_int64_t index = libzip().dir_add(archive_, (name + "/").c_str(), ZIP_FL_ENC_UTF_8);
        if (index < 0) throw Failure(Failure::Case::unwritable);
        struct stat info {};
        info.st_mtime = ::time(nullptr);
        finish(index, S_IFDIR | 0755, info);
    }

    // On success libzip has freed the handle, so it is cleared to keep the destructor from
    // discarding it. On failure the handle lives on and the destructor discards it.
    void close() {
        if (libzip().close(archive_) != 0) throw Failure(Failure::Case::unwritable);
        archive_ = nullptr;
    }

private:
    static void* dup(const std::string& text) {
        void* copy = ::malloc(text.size() + 1);
        if (!copy) throw std::bad_alloc();
        std::copy(text.begin(), text.end(), static_cast<char*>(copy));
        return copy;
    }

    zip_int64_t addFile(const std::string& name, zip_source_t* source) {
        if (!source) throw Failure(Failure::Case::unwritable);
        const zip_int64_t index = libzip().file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // file_add takes the source over only when it succeeds; after a failure it is still
            // ours to free.
            libzip().source_free(source);
            throw Failure(Failure::Case::unwritable);
        }
        return index;
    }

    void finish(zip_int64_t index, mode_t mode, const struct stat& info) {
        const auto entry = zip_uint64_t(index);
        // Unix archives keep the file mode in the upper 16 bits: a regular file with mode 0644 is
        // 0x81A4 and is stored as 0x81A40000.
        if (libzip().file_set_external_attributes(archive_, entry, 0, ZIP_OPSYS_UNIX, zip_uint32_t(mode) << 16) != 0 ||
            libzip().file_set_mtime(archive_, entry, info.st_mtime, 0) != 0)
            throw Failure(Failure::Case::unwritable);
    }

    zip_t* archive_ = nullptr;
};

// Splits off the last extension only: "a.tar.gz" gives "a.tar" and ".gz". A name such as
// ".profile" has no extension and stays whole.
std::pair<std::string, std::string> split(const std::string& name) {
    const Path path(name);
    if (!path.has_extension() || path.stem().empty()) return {name, ""};
    return {path.stem().string(), path.extension().string()};
}

}  // namespace

std::vector<std::string> memberNames(const std::vector<std::string>& names) {
    std::vector<std::string> members;
    std::set<std::string> taken;
    for (const std::string& name : names) {
        std::string member = name;
        // Each try starts again from the base. "a.txt", "A.txt", "a 2.txt" become "a.txt", "A
        // 2.txt" and "a 2 2.txt", since the third name is taken by then.
        const auto [base, extension] = split(name);
        for (int counter = 2; taken.count(text::lowercased(member)); ++counter)
            member = base + " " + std::to_string(counter) + extension;
        taken.insert(text::lowercased(member));
        members.push_back(member);
    }
    return members;
}

void zip(const std::vector<PictureInput>& inputs, const Path& at) {
    // Inputs are checked before the archive is opened, so picture data among them fails without
    // any libzip call.
    if (inputs.empty()) throw Failure(Failure::Case::unreadable);
    for (const PictureInput& input : inputs)
        if (!input.file) throw Failure(Failure::Case::unreadable);

    // libzip writes the archive beside `at` and moves it there only when it is closed, so a
    // failure before that leaves nothing behind.
    Archive archive(at);
    if (inputs.size() == 1) {
        const Path item = inputs.front().file->lexically_normal();
        // A path with a slash at the end has no file name: "/home/docs/" is taken as "/home/docs",
        // which gives the name "docs".
        const Path named = item.has_filename() ? item : item.parent_path();
        try {
            archive.add(named, named.filename().string());
        } catch (const Unread&) {
            throw Failure(Failure::Case::unwritable);
        }
    } else {
        std::vector<Path> items;
        std::vector<std::string> names;
        for (const PictureInput& input : inputs) {
            const Path item = input.file->lexically_normal();
            items.push_back(item.has_filename() ? item : item.parent_path());
            names.push_back(items.back().filename().string());
        }
        const std::vector<std::string> members = memberNames(names);
        const std::string folder = at.stem().string();
        // The shared folder gets its entry first, and then `items` and `members` are walked by the
        // same index.
        archive.folder(folder);
        try {
            for (size_t i = 0; i < items.size(); ++i) archive.add(items[i], folder + "/" + members[i]);
        } catch (const Unread&) {
            throw Failure(Failure::Case::unreadable);
        }
    }
    archive.close();
}

}  // namespace corvane::DropBundleWork
