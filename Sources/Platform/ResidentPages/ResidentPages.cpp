#include "Platform/ResidentPages/ResidentPages.hpp"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace corvane {
namespace {

// /proc/self/pagemap's bits: the page is present, and it is a page of a file (not a private copy).
constexpr std::uint64_t kPresent = std::uint64_t(1) << 63;
constexpr std::uint64_t kFilePage = std::uint64_t(1) << 61;

std::uintptr_t pageSize() {
    static const auto size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// Every read-only loaded segment, as [start, end) page-aligned, with its file's name; called with
// the loader's lock held, so no segment is unmapped while `visit` runs.
using SegmentVisit = std::function<void(const char* file, std::uintptr_t start, std::uintptr_t end)>;
void eachReadOnlySegment(SegmentVisit visit) {
    auto callback = [](dl_phdr_info* info, size_t, void* data) -> int {
        const auto& each = *static_cast<const SegmentVisit*>(data);
        const std::uintptr_t page = pageSize();
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& header = info->dlpi_phdr[i];
            if (header.p_type != PT_LOAD || (header.p_flags & PF_W) || header.p_memsz == 0) continue;
            const std::uintptr_t from = (info->dlpi_addr + header.p_vaddr) & ~(page - 1);
            const std::uintptr_t to = (info->dlpi_addr + header.p_vaddr + header.p_memsz + page - 1) & ~(page - 1);
            each(info->dlpi_name ? info->dlpi_name : "", from, to);
        }
        return 0;
    };
    ::dl_iterate_phdr(callback, &visit);
}

// The pagemap entries of [start, end), or none when the map cannot be read.
std::vector<std::uint64_t> pagemapOf(int map, std::uintptr_t start, std::uintptr_t end) {
    const std::uintptr_t page = pageSize();
    std::vector<std::uint64_t> entries((end - start) / page);
    const auto bytes = static_cast<ssize_t>(entries.size() * sizeof(std::uint64_t));
    const auto at = static_cast<off_t>(start / page * sizeof(std::uint64_t));
    if (map < 0 || ::pread(map, entries.data(), static_cast<size_t>(bytes), at) != bytes) return {};
    return entries;
}

struct PageMap {
    int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    ~PageMap() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

ResidentPages ResidentPages::now() {
    ResidentPages snapshot;
    PageMap map;
    eachReadOnlySegment([&](const char* file, std::uintptr_t start, std::uintptr_t end) {
        const auto entries = pagemapOf(map.fd, start, end);
        if (entries.empty()) return;
        Segment segment{file, start, std::vector<bool>(entries.size())};
        for (size_t i = 0; i < entries.size(); ++i) segment.present[i] = (entries[i] & kPresent) != 0;
        snapshot.segments_.push_back(std::move(segment));
    });
    return snapshot;
}

std::size_t ResidentPages::releaseSince(const ResidentPages& before) {
    PageMap map;
    const std::uintptr_t page = pageSize();
    std::size_t released = 0;
    eachReadOnlySegment([&](const char* file, std::uintptr_t start, std::uintptr_t end) {
        const auto entries = pagemapOf(map.fd, start, end);
        if (entries.empty()) return;
        const auto earlier = std::find_if(before.segments_.begin(), before.segments_.end(), [&](const Segment& s) {
            return s.start == start && s.present.size() == entries.size() && s.file == file;
        });
        const auto wasPresent = [&](size_t i) { return earlier != before.segments_.end() && earlier->present[i]; };
        const auto letGo = [&](size_t i) {
            return (entries[i] & kPresent) && (entries[i] & kFilePage) && !wasPresent(i);
        };
        for (size_t i = 0; i < entries.size();) {
            if (!letGo(i)) {
                ++i;
                continue;
            }
            size_t last = i;
            while (last + 1 < entries.size() && letGo(last + 1)) ++last;
            const std::uintptr_t from = start + i * page, length = (last + 1 - i) * page;
            // A clean private page of a file: dropping it costs nothing but the next touch's
            // mapping of it again, from the cache or the file.
            if (::madvise(reinterpret_cast<void*>(from), length, MADV_DONTNEED) == 0) released += length;
            i = last + 1;
        }
    });
    return released;
}

std::size_t ResidentPages::presentPages() const {
    std::size_t count = 0;
    for (const Segment& segment : segments_)
        count += static_cast<std::size_t>(std::count(segment.present.begin(), segment.present.end(), true));
    return count;
}

}  // namespace corvane
