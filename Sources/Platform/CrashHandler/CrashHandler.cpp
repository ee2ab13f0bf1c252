/*
 * Records crashes and stalls as raw text files and later lists them. Install prepares what a
 * signal handler will need, namely the report path, the header text, the module table and a
 * warmed-up backtrace, because the handler itself must not allocate. A crash runs onCrash, which
 * writes its report and lets the default action end the process. In parallel, the watch thread
 * compares beat counts, and when they stand still it signals the watched thread, whose onHangProbe
 * leaves its frames in shared globals for the watch thread to write out. Both paths go through
 * Writer and writeModulesAndFrames.
 */
#include "Platform/CrashHandler/CrashHandler.hpp"

#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "CrashReports/CrashReport.hpp"
#include "Foundation/AtomicFile.hpp"

namespace corvane {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr std::size_t kMaxModules = 512;
constexpr std::size_t kPathSize = 1024;
constexpr int kMaxFrames = 128;

// The module table, made outside any handler and read by it. Two tables, so that a refresh never
// writes the one a crashing thread may be reading.
struct Module {
    std::uintptr_t base = 0;   // load bias: an address minus this is the offset in the file
    std::uintptr_t start = 0;  // lowest and highest address of its loaded segments
    std::uintptr_t end = 0;
    // Twenty build id bytes as 40 hex digits plus the terminator; empty when the module has no
    // build id.
    char buildId[41] = {};
    char path[kPathSize] = {};
};
struct ModuleTable {
    std::size_t count = 0;
    Module modules[kMaxModules];
};
ModuleTable gTables[2];
std::atomic<ModuleTable*> gTable{nullptr};

// Everything the handler writes that is known at start.
char gReportPath[kPathSize];
char gPrepared[2048];
std::size_t gPreparedSize = 0;
std::atomic<bool> gInstalled{false};
// Thread id of the first thread to enter onCrash, or 0 while none has; it is claimed by
// compare-and-exchange.
std::atomic<long> gCrashingThread{0};
struct sigaction gPrevious[kSignalCount];
alignas(16) char gAlternateStack[64 * 1024];

// Hang watchdog state.
std::atomic<unsigned long> gBeats{0};
std::atomic<unsigned long> gLooks{0};
pthread_t gWatched{};
int gHangSignal = 0;
void* gHangFrames[kMaxFrames];
// -1 means the probe has not answered yet; zero or more is the number of filled entries in
// gHangFrames. The release store in onHangProbe and the acquire load in watch make the frames
// visible together with the count.
std::atomic<int> gHangFrameCount{-1};
struct sigaction gPreviousHang {};

std::mutex gWatchdogLock;
std::condition_variable gWatchdogWake;
bool gWatchdogStop = false;
std::thread gWatchdog;
std::filesystem::path gFolder;
double gHangSeconds = 5;

// ---- text without allocation -------------------------------------------------------------

struct Writer {
    // Borrowed: Writer neither opens nor closes it, and it has no destructor that flushes, so the
    // owner must call flush before close.
    int fd;
    char buffer[512];
    std::size_t used = 0;

    void flush() {
        std::size_t done = 0;
        // A write may take only part of the buffer, so the loop goes on from where it stopped. On
        // an error the rest of the buffer is dropped, since a handler has nobody to report it to.
        while (done < used) {
            const auto n = ::write(fd, buffer + done, used - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        used = 0;
    }
    void put(const char* text, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            if (used == sizeof buffer) flush();
            buffer[used++] = text[i];
        }
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void decimal(long long value) {
        char digits[24];
        int n = 0;
        const bool negative = value < 0;
        // Negating in unsigned arithmetic also works for the smallest long long, whose positive
        // counterpart does not fit the signed type.
        unsigned long long v =
            negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        // Digits come out lowest first and are put in reverse: 120 is stored as 0, 2, 1. The do
        // loop lets zero still produce one digit.
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        if (negative) put("-", 1);
        while (n) put(&digits[--n], 1);
    }
    void hex(unsigned long long v) {
        char digits[20];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v & 0xf];
            v >>= 4;
        } while (v);
        put("0x", 2);
        while (n) put(&digits[--n], 1);
    }
};

// `faultPc` is the interrupted instruction itself, not a return address: its frame is marked so
// that the next launch looks up that exact byte.
void writeModulesAndFrames(Writer& out, void* const* frames, int count, std::uintptr_t faultPc = 0) {
    // Loaded once, so the module lines and the indexes in the frame lines refer to the same table
    // even if a refresh publishes another one meanwhile.
    const ModuleTable* table = gTable.load(std::memory_order_acquire);
    const std::size_t modules = table ? table->count : 0;
    for (std::size_t i = 0; i < modules; ++i) {
        const Module& m = table->modules[i];
        out.put("module ");
        out.decimal(static_cast<long long>(i));
        out.put(" ");
        out.put(m.buildId[0] ? m.buildId : "-");
        out.put(" ");
        out.put(m.path);
        out.put("\n");
    }
    for (int f = 0; f < count; ++f) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[f]);
        out.put("frame ");
        // An index equal to the module count stands for no match; such a frame is written with a
        // dash and its absolute address.
        std::size_t found = modules;
        for (std::size_t i = 0; i < modules; ++i)
            if (address >= table->modules[i].start && address < table->modules[i].end) {
                found = i;
                break;
            }
        if (found < modules) {
            out.decimal(static_cast<long long>(found));
            out.put(" ");
            // Subtracting the load bias makes the value independent of where the module was
            // mapped: address 0x7f0000001234 in module 3 with base 0x7f0000000000 gives "frame 3
            // 0x1234".
            out.hex(address - table->modules[found].base);
        } else {
            out.put("- ");
            out.hex(address);
        }
        out.put(address == faultPc ? " exact\n" : "\n");
    }
}

void writeThreadAndTime(Writer& out) {
    // PR_GET_NAME fills at most 16 bytes including the terminator, so this always ends in a zero.
    char name[17] = {};
    prctl(PR_GET_NAME, name, 0, 0, 0);
    out.put("thread ");
    out.put(name);
    out.put("\ntime ");
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    out.decimal(now.tv_sec);
    out.put("\n");
}

// ---- the crash handler ---------------------------------------------------------------------

std::uintptr_t interruptedPc(void* context) {
    if (!context) return 0;
    const auto* state = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(state->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(state->uc_mcontext.pc);
#else
    (void)state;
    return 0;
#endif
}

void onCrash(int signal, siginfo_t* info, void* context) {
    const long self = static_cast<long>(syscall(SYS_gettid));
    long expected = 0;
    // On failure the exchange puts the owner's thread id into expected, which tells a second
    // crashing thread from a repeated crash in the same one.
    if (!gCrashingThread.compare_exchange_strong(expected, self)) {
        // Another thread is writing its report: wait for it to end the process. The crashing
        // thread itself crashing again inside the handler falls through to the default action.
        if (expected != self)
            for (;;) pause();
    } else {
        // O_EXCL refuses an existing file, so an earlier report is not overwritten. If the open
        // fails the report is skipped, but the process still ends through the default action
        // below.
        const int fd = ::open(gReportPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            Writer out{fd, {}};
            out.put(gPrepared, gPreparedSize);
            out.put("kind crash\nsignal ");
            out.decimal(signal);
            out.put("\ncode ");
            out.decimal(info ? info->si_code : 0);
            out.put("\naddress ");
            out.hex(info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0);
            out.put("\n");
            writeThreadAndTime(out);
            void* frames[kMaxFrames];
            const int count = backtrace(frames, kMaxFrames);
            writeModulesAndFrames(out, frames, count, interruptedPc(context));
            // Written last, so a report without this line was cut short.
            out.put("end\n");
            out.flush();
            ::close(fd);
        }
    }
    // The signal is blocked while its own handler runs, so raise leaves it pending and it ends the
    // process once onCrash returns. Resetting the action first is what keeps it from entering
    // onCrash again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void onHangProbe(int) {
    // The probe interrupts arbitrary code, which may be about to read errno after a failed call,
    // so the value is put back.
    const int saved = errno;
    gHangFrameCount.store(backtrace(gHangFrames, kMaxFrames), std::memory_order_release);
    errno = saved;
}

// ---- the module table -----------------------------------------------------------------------

void copyPath(char* target, const char* source) {
    std::strncpy(target, source, kPathSize - 1);
    target[kPathSize - 1] = '\0';
}

// Callback of dl_iterate_phdr: returning 0 goes on to the next object, anything else ends the
// walk. The slot is counted only at the end, so an object given up halfway leaves its slot to be
// reused by the next one.
int addModule(dl_phdr_info* info, std::size_t, void* data) {
    auto* table = static_cast<ModuleTable*>(data);
    if (table->count == kMaxModules) return 1;
    Module& m = table->modules[table->count];
    // Clears what an earlier refresh left in this slot; a leftover build id would also stop the
    // note search below.
    m = Module{};
    m.base = info->dlpi_addr;
    // Start values that any loaded segment replaces; high staying 0 shows that there was none.
    std::uintptr_t low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD) {
            low = std::min<std::uintptr_t>(low, info->dlpi_addr + header.p_vaddr);
            high = std::max<std::uintptr_t>(high, info->dlpi_addr + header.p_vaddr + header.p_memsz);
        } else if (header.p_type == PT_NOTE && !m.buildId[0]) {
            auto* note = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
            const char* noteEnd = note + header.p_memsz;
            while (note + sizeof(ElfW(Nhdr)) <= noteEnd) {
                const auto* n = reinterpret_cast<const ElfW(Nhdr)*>(note);
                const char* name = note + sizeof(ElfW(Nhdr));
                // Name and descriptor are each padded to a multiple of four: a size of 4 stays 4,
                // a size of 5 takes 8.
                const char* desc = name + ((n->n_namesz + 3) & ~3u);
                if (n->n_type == NT_GNU_BUILD_ID && n->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                    const auto size = std::min<std::size_t>(n->n_descsz, 20);
                    for (std::size_t b = 0; b < size; ++b) {
                        const auto byte = static_cast<unsigned char>(desc[b]);
                        m.buildId[2 * b] = "0123456789abcdef"[byte >> 4];
                        m.buildId[2 * b + 1] = "0123456789abcdef"[byte & 0xf];
                    }
                    break;
                }
                note = desc + ((n->n_descsz + 3) & ~3u);
            }
        }
    }
    if (high == 0) return 0;
    m.start = low;
    m.end = high;
    // The loader reports the main program first and with an empty name, so an empty name in slot 0
    // is resolved through /proc/self/exe.
    if (info->dlpi_name && info->dlpi_name[0]) {
        copyPath(m.path, info->dlpi_name);
    } else if (table->count == 0) {
        const auto n = readlink("/proc/self/exe", m.path, kPathSize - 1);
        // readlink adds no terminator and returns -1 on failure, which here becomes an empty path.
        m.path[n > 0 ? n : 0] = '\0';
    } else {
        return 0;  // the vDSO and other nameless objects
    }
    ++table->count;
    return 0;
}

void refreshModules() {
    // Picks the table that is not published. At the first call gTable is null, so gTables[0] is
    // filled, then gTables[1], and so on in turn.
    ModuleTable* next = gTable.load() == &gTables[0] ? &gTables[1] : &gTables[0];
    next->count = 0;
    dl_iterate_phdr(addModule, next);
    // Published only after it is filled; the release order pairs with the acquire load in
    // writeModulesAndFrames.
    gTable.store(next, std::memory_order_release);
}

// ---- the watchdog ---------------------------------------------------------------------------

void writeHangReport(int frameCount) {
    // Keeps names apart when two hangs fall in the same second. It needs no lock, as only the
    // watchdog thread comes here, and being an ordinary thread it may allocate, unlike onCrash.
    static unsigned long hangs = 0;
    const auto path = gFolder / ("hang-" + std::to_string(getpid()) + "-" + std::to_string(++hangs) + "-" +
                                 std::to_string(::time(nullptr)) + ".raw");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    Writer out{fd, {}};
    out.put(gPrepared, gPreparedSize);
    out.put("kind hang\nthread main\ntime ");
    out.decimal(::time(nullptr));
    out.put("\n");
    writeModulesAndFrames(out, gHangFrames, frameCount);
    out.put("end\n");
    out.flush();
    ::close(fd);
}

void watch() {
    using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC: a suspended machine is no hang
    unsigned long lastBeats = gBeats.load();
    auto lastChange = Clock::now();
    bool reported = false;
    int refresh = 0;
    std::unique_lock lock(gWatchdogLock);
    while (!gWatchdogStop) {
        // Gives up the lock while waiting, which lets uninstall set the stop flag; its notify then
        // ends the wait early.
        gWatchdogWake.wait_for(lock, std::chrono::milliseconds(250));
        if (gWatchdogStop) break;
        // Twenty looks of 250 ms, so libraries loaded later enter the table after about five
        // seconds.
        if (++refresh == 20) {
            refresh = 0;
            refreshModules();
        }
        const auto beats = gBeats.load();
        const auto now = Clock::now();
        // Any change in the count ends the current hang and makes the next one reportable. The
        // time is that of the look, not of the beat, so the measured stall is accurate only to
        // about one look.
        if (beats != lastBeats) {
            lastBeats = beats;
            lastChange = now;
            reported = false;
        } else if (beats != 0 && !reported && std::chrono::duration<double>(now - lastChange).count() >= gHangSeconds) {
            reported = true;
            // Must come before the signal, or the count of an earlier hang would pass for the new
            // answer.
            gHangFrameCount.store(-1);
            if (pthread_kill(gWatched, gHangSignal) == 0) {
                // Waits at most 40 times 25 ms, about one second, since a thread that blocks the
                // signal never answers. Then the count is still -1 and no report is written,
                // though this hang counts as reported.
                for (int i = 0; i < 40 && gHangFrameCount.load(std::memory_order_acquire) < 0; ++i)
                    gWatchdogWake.wait_for(lock, std::chrono::milliseconds(25));
                const int count = gHangFrameCount.load(std::memory_order_acquire);
                if (count >= 0 && std::filesystem::is_directory(gFolder)) writeHangReport(count);
            }
        }
        gLooks.fetch_add(1);
        gWatchdogWake.notify_all();
    }
}

}  // namespace

void CrashHandler::install(const Setup& setup) {
    // The exchange both tests and claims, so of two simultaneous calls only one goes on.
    if (gInstalled.exchange(true)) return;
    try {
        // A folder that cannot be created does not stop the install: the handlers are still set,
        // and opening a report there simply fails.
        createFolders(setup.folder);
    } catch (const FileError&) {
    }
    gFolder = setup.folder;
    gHangSeconds = setup.hangSeconds;
    const auto path =
        (setup.folder / ("crash-" + std::to_string(getpid()) + "-" + std::to_string(::time(nullptr)) + ".raw"))
            .string();
    copyPath(gReportPath, path.c_str());
    std::string prepared = std::string(kRawCrashReportHeader) + "\nversion " + setup.version + "\nos " +
                           setup.osRelease + "\narch " + setup.architecture + "\n";
    // Cuts the text to the fixed buffer. The stored size marks its end, as no terminator is kept.
    prepared.resize(std::min(prepared.size(), sizeof gPrepared));
    std::memcpy(gPrepared, prepared.data(), prepared.size());
    gPreparedSize = prepared.size();
    gCrashingThread.store(0);
    refreshModules();

    // Prime backtrace: its first call loads libgcc's unwinder, which must not happen in a handler.
    void* primer[4];
    backtrace(primer, 4);

    // Gives the installing thread a separate stack, so that the handler can still run when that
    // thread has overflowed its own.
    stack_t stack{};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &gPrevious[i]);

    // The watched thread is whichever one calls install.
    gWatched = pthread_self();
    gHangSignal = SIGRTMIN + 5;
    struct sigaction probe {};
    probe.sa_handler = onHangProbe;
    // SA_RESTART lets many system calls interrupted by the probe continue instead of failing with
    // EINTR.
    probe.sa_flags = SA_RESTART | SA_ONSTACK;
    sigemptyset(&probe.sa_mask);
    sigaction(gHangSignal, &probe, &gPreviousHang);

    // Zero beats keep the watchdog unarmed, so this goes before the thread starts and a reinstall
    // waits for a first beat again.
    gBeats.store(0);
    {
        std::lock_guard lock(gWatchdogLock);
        gWatchdogStop = false;
    }
    gWatchdog = std::thread(watch);
}

void CrashHandler::uninstall() {
    if (!gInstalled.load()) return;
    {
        std::lock_guard lock(gWatchdogLock);
        gWatchdogStop = true;
    }
    gWatchdogWake.notify_all();
    // The join has to come before the hang signal's old action is restored: a probe sent after
    // that could meet the default action, which for a real-time signal ends the process.
    if (gWatchdog.joinable()) gWatchdog.join();
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
    sigaction(gHangSignal, &gPreviousHang, nullptr);
    gInstalled.store(false);
}

bool CrashHandler::isInstalled() { return gInstalled.load(); }

// Relaxed order is enough, because the watchdog only asks whether the number changed and reads no
// other data through it.
void CrashHandler::beat() { gBeats.fetch_add(1, std::memory_order_relaxed); }

unsigned long CrashHandler::watchdogLooks() { return gLooks.load(); }

std::vector<std::filesystem::path> CrashHandler::reportsIn(const std::filesystem::path& folder) {
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> found;
    std::error_code error;
    // The error code versions do not throw; a folder that is missing or unreadable gives an empty
    // list.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() != ".raw" || !it->is_regular_file(error)) continue;
        found.emplace_back(it->last_write_time(error), it->path());
    }
    // Pairs sort by time first, then by path, so reports with equal times still come in a fixed
    // order.
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> out;
    for (auto& [when, path] : found) out.push_back(std::move(path));
    return out;
}

}  // namespace corvane
