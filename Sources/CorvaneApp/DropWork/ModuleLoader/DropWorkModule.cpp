/*
 * Opens the drop work module on first need and forwards picture, PDF and media requests to the
 * table it returns. Every forwarding method goes through `entries()`, which makes one attempt per
 * process and remembers the outcome, a failure included. When there is no table, each method falls
 * back to an answer of its own, such as an empty list, a null image or one failure per input, so
 * callers need no separate check for the module.
 */
#include "CorvaneApp/DropWork/ModuleLoader/DropWorkModule.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <QImageReader>
#include <array>
#include <atomic>
#include <mutex>

#include "CorvaneApp/Pointer/DropFileTypes.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

namespace {

const Logger& moduleLog() { return Log::category("shelf"); }

std::filesystem::path programFolder() {
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    // `readlink` writes no terminating zero, so the string is built from the returned length.
    return std::filesystem::path(std::string(buffer.data(), std::size_t(length))).parent_path();
}

// Atomic because `tried()` reads it without going through the `call_once` that sets it.
std::atomic<bool> triedOnce{false};

}  // namespace

// The ".." is resolved on the text alone, without asking the file system: from "/opt/app/bin", a
// module folder of "lib/x" gives "/opt/app/lib/x" plus the file name.
DropWorkModule::Path DropWorkModule::location(const Path& folder) {
    return (folder / ".." / CORVANE_MODULE_FOLDER / kFileName).lexically_normal();
}

DropWorkModule::Opened DropWorkModule::open(const Path& file) {
    // Local, so that the module's own copies of the tree's libraries never stand in for the
    // program's; now, so that a missing library fails here rather than in the middle of a drop.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // `dlerror` clears its message when read, so it is called once and the result kept.
        const char* why = ::dlerror();
        return {nullptr, why ? why : "cannot be opened"};
    }
    using Entry = const DropWorkEntries* (*)();
    // `dlsym` returns an untyped pointer, so the compiler cannot check this signature: `Entry` has
    // to be kept in step with the exported function by hand.
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, "corvane_drop_work_entries"));
    if (!entry) {
        ::dlclose(handle);
        return {nullptr, "it is not the drop work module"};
    }
    // The table lives inside the module and points to code there, so the handle is deliberately
    // not closed on success; closing it would leave the pointers dangling.
    const DropWorkEntries* table = entry();
    // The size check also catches a table whose layout grew or shrank while the version number
    // stayed the same.
    if (!table || table->version != DropWorkEntries::kVersion || table->size != sizeof(DropWorkEntries)) {
        // A module of another build: its entries may not mean what this program's do. It stays
        // open, since what it has started may still be running.
        return {nullptr, "it was built for another version of the program"};
    }
    return {table, {}};
}

// Threads arriving during the first call wait until it ends, and all get the same pointer. A null
// result is final: a module file put in place later is not picked up until the program restarts.
const DropWorkEntries* DropWorkModule::entries() {
    static std::once_flag once;
    static const DropWorkEntries* table = nullptr;
    std::call_once(once, [] {
        const Path file = location(programFolder());
        const Opened opened = open(file);
        table = opened.entries;
        // Set after `table`, so whoever sees true knows that the outcome is already decided.
        triedOnce = true;
        if (table)
            moduleLog().info("drop work module opened");
        else
            moduleLog().error("the drop work module could not be opened — " + opened.problem +
                              "; pictures, PDFs and media cannot be converted");
    });
    return table;
}

// Only reports and never triggers the opening, unlike the other queries, which may load the module
// as a side effect.
bool DropWorkModule::tried() { return triedOnce; }

const std::set<std::string>& DropWorkModule::writablePictureTypes() {
    // Static because the method returns a reference, which must outlive the call.
    static const std::set<std::string> none;
    const DropWorkEntries* table = entries();
    return table ? table->writablePictureTypes() : none;
}

DropReader::Readable DropWorkModule::readable() { return DropFileTypes::readable(); }

std::vector<PictureSource> DropWorkModule::pictureSources(const QMimeData& data) {
    const DropWorkEntries* table = entries();
    return table ? table->pictureSources(data) : std::vector<PictureSource>{};
}

std::vector<PictureInput> DropWorkModule::pictureInputs(const QMimeData& data) {
    const DropWorkEntries* table = entries();
    return table ? table->pictureInputs(data) : std::vector<PictureInput>{};
}

PictureConversionResult DropWorkModule::convertPictures(const std::vector<PictureInput>& inputs,
                                                        const PictureTarget& target,
                                                        const std::vector<std::string>& names, const Path& tray) {
    if (const DropWorkEntries* table = entries()) return table->convertPictures(inputs, target, names, tray);
    // Without the module the count stays 0 and every input is listed as unreadable under its
    // display name, so the caller still gets an answer for each one.
    PictureConversionResult result{target, 0, {}};
    for (const PictureInput& input : inputs)
        result.failures.push_back({input.displayName(), PictureConversionResult::unreadable()});
    return result;
}

void DropWorkModule::addWorkers(DropWorkers& workers) {
    // Without the module the worker set is left exactly as it came in.
    if (const DropWorkEntries* table = entries()) table->addWorkers(workers);
}

QImage DropWorkModule::pdfFirstPage(const Path& pdf, const QSize& bounds) {
    const DropWorkEntries* table = entries();
    return table ? table->pdfFirstPage(pdf, bounds) : QImage();
}

// The drop reader's codec answers, from the module: Qt's own readers when it is missing.
const std::set<std::string>& DropFileTypes::readablePictures() {
    if (const DropWorkEntries* table = DropWorkModule::entries()) return table->readablePictures();
    // Computed only when the module could not be opened, then kept for the rest of the run.
    static const std::set<std::string> qtReaders = [] {
        std::set<std::string> out;
        for (const QByteArray& mime : QImageReader::supportedMimeTypes()) out.insert(mime.toStdString());
        return out;
    }();
    return qtReaders;
}

const std::set<std::string>& DropFileTypes::playableExtensions() {
    // Unlike pictures, media has no fallback through Qt: without the module no extension counts as
    // playable.
    static const std::set<std::string> none;
    const DropWorkEntries* table = DropWorkModule::entries();
    return table ? table->playableExtensions() : none;
}

}  // namespace corvane
