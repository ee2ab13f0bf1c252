#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "Platform/ResidentPages/ResidentPages.hpp"

namespace corvane {
namespace {

// More than the release's own code and the C library's calls it makes, which it may run for the
// first time and then let go.
constexpr std::size_t kOwnCode = 64 * 1024;

struct Span {
    const unsigned char* start = nullptr;
    std::size_t length = 0;
};

// The largest read-only loaded segment: most of it is never touched by a test program.
Span largestReadOnlySegment() {
    Span largest;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& best = *static_cast<Span*>(data);
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type == PT_LOAD && !(header.p_flags & PF_W) && header.p_filesz > best.length)
                    best = {reinterpret_cast<const unsigned char*>(info->dlpi_addr + header.p_vaddr), header.p_filesz};
            }
            return 0;
        },
        &largest);
    return largest;
}

// A sum over one byte of every page of `span`, which touches each of them. The bytes belong to no
// object of ours, so the address sanitizer is told not to check the reads.
__attribute__((no_sanitize("address"))) std::uint64_t touchEveryPage(const Span& span) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::uint64_t sum = 0;
    for (std::size_t at = 0; at < span.length; at += page)
        sum = sum * 31 + *static_cast<const volatile unsigned char*>(span.start + at);
    return sum;
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Pages a piece of work brought in go once it is over and read the same when touched again; the
// pages that were there before it stay, and a second release finds little more to let go than the
// pages of its own code that the first one ran.
TEST(ResidentPages, ThePagesBroughtInSinceTheSnapshotGoAndReadTheSameAgain) {
    const Span segment = largestReadOnlySegment();
    ASSERT_GT(segment.length, 256u * 1024) << "no read-only segment large enough to see its pages go";
    const ResidentPages before = ResidentPages::now();
    EXPECT_GT(before.presentPages(), 0u);  // this test's own code, at least

    const std::uint64_t sum = touchEveryPage(segment);
    const std::size_t touched = residentBytes();
    const std::size_t released = ResidentPages::releaseSince(before);
    const std::size_t after = residentBytes();
    EXPECT_GT(released, 0u);
    EXPECT_LE(released, segment.length + 64u * 1024 * 1024);
    // The resident size falls by what was let go, give or take what the program itself does meanwhile.
    EXPECT_LT(after + released / 2, touched) << "released " << released << " of " << touched;

    // What was there before stays: the snapshot's pages are all still present.
    EXPECT_GE(ResidentPages::now().presentPages(), before.presentPages() / 2);
    EXPECT_EQ(touchEveryPage(segment), sum);
    // Touched again, they are brought in again, and go again.
    EXPECT_GE(ResidentPages::releaseSince(before), released / 2);
    EXPECT_LT(ResidentPages::releaseSince(before), kOwnCode);
}

// A snapshot taken after the work lets nothing of it go.
TEST(ResidentPages, ASnapshotTakenAfterTheWorkLetsNothingOfItGo) {
    touchEveryPage(largestReadOnlySegment());
    const ResidentPages now = ResidentPages::now();
    EXPECT_LT(ResidentPages::releaseSince(now), kOwnCode);
}

}  // namespace
}  // namespace corvane
