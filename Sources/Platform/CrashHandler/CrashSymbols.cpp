/*
 * Turns the module offsets of a crash report into function names by reading the ELF files on disk.
 * ElfFile loads a file and checks its headers, buildIdOf searches its note sections, and
 * functionAt searches its symbol tables. nameFrames joins them: it first compares build ids, so
 * that a module replaced since the crash is not asked for names, and then looks up each remaining
 * frame.
 */
#include "Platform/CrashHandler/CrashSymbols.hpp"

#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "CrashReports/CrashReport.hpp"
#include "Foundation/AtomicFile.hpp"

namespace corvane {

namespace {

// A whole ELF64 file read into memory, with bounds-checked views of its headers.
class ElfFile {
public:
    // Leaves the object invalid when the file cannot be read, is shorter than a header, is not
    // 64-bit ELF, or has a section table reaching past its end.
    explicit ElfFile(const std::filesystem::path& path) {
        auto bytes = readWholeFile(path);
        if (!bytes || bytes->size() < sizeof(Elf64_Ehdr)) return;
        bytes_ = std::move(*bytes);
        std::memcpy(&header_, bytes_.data(), sizeof header_);
        valid_ = std::memcmp(header_.e_ident, ELFMAG, SELFMAG) == 0 && header_.e_ident[EI_CLASS] == ELFCLASS64 &&
                 header_.e_shentsize == sizeof(Elf64_Shdr) &&
                 fits(header_.e_shoff, std::uint64_t{header_.e_shnum} * sizeof(Elf64_Shdr));
    }
    bool valid() const { return valid_; }
    std::size_t sectionCount() const { return header_.e_shnum; }
    // Needs a valid file and an index below sectionCount, which the constructor's check covers.
    // The header is copied out because its position in the bytes need not be aligned.
    Elf64_Shdr section(std::size_t i) const {
        Elf64_Shdr s{};
        std::memcpy(&s, bytes_.data() + header_.e_shoff + i * sizeof(Elf64_Shdr), sizeof s);
        return s;
    }
    bool fits(std::uint64_t offset, std::uint64_t size) const {
        // Compares with the remaining length instead of adding, as offset plus size could wrap
        // around. With 100 bytes, offset 90 and size 20 fail because only 10 remain.
        return offset <= bytes_.size() && size <= bytes_.size() - offset;
    }
    const char* at(std::uint64_t offset) const { return bytes_.data() + offset; }

private:
    std::string bytes_;
    Elf64_Ehdr header_{};
    bool valid_ = false;
};

std::string demangled(const char* name) {
    int status = 0;
    // The demangler returns memory from malloc, hence free as the deleter. A name it does not
    // accept, such as a plain C name, is returned unchanged.
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

std::string buildIdOf(const ElfFile& elf) {
    if (!elf.valid()) return {};
    for (std::size_t i = 0; i < elf.sectionCount(); ++i) {
        const auto s = elf.section(i);
        if (s.sh_type != SHT_NOTE || !elf.fits(s.sh_offset, s.sh_size)) continue;
        std::uint64_t at = 0;
        while (at + sizeof(Elf64_Nhdr) <= s.sh_size) {
            Elf64_Nhdr n{};
            std::memcpy(&n, elf.at(s.sh_offset + at), sizeof n);
            const std::uint64_t name = at + sizeof n;
            const std::uint64_t desc = name + ((n.n_namesz + 3) & ~3u);
            // Checked before name or descriptor is read, so both lie inside the section.
            if (desc + n.n_descsz > s.sh_size) break;
            if (n.n_type == NT_GNU_BUILD_ID && n.n_namesz == 4 &&
                std::memcmp(elf.at(s.sh_offset + name), "GNU", 4) == 0) {
                std::string out;
                // Stops at 20 bytes and writes lower-case hex just as addModule does, so the two
                // texts can be compared directly.
                for (std::uint32_t b = 0; b < n.n_descsz && b < 20; ++b) {
                    const auto byte = static_cast<unsigned char>(*elf.at(s.sh_offset + desc + b));
                    out += "0123456789abcdef"[byte >> 4];
                    out += "0123456789abcdef"[byte & 0xf];
                }
                return out;
            }
            at = desc + ((n.n_descsz + 3) & ~3u);
        }
    }
    return {};
}

std::optional<std::string> functionAt(const ElfFile& elf, std::uint64_t offset) {
    if (!elf.valid()) return std::nullopt;
    // The full symbol table goes first because it also lists local functions; the dynamic one
    // usually remains in a stripped file.
    for (const Elf64_Word wanted : {Elf64_Word{SHT_SYMTAB}, Elf64_Word{SHT_DYNSYM}}) {
        for (std::size_t i = 0; i < elf.sectionCount(); ++i) {
            const auto s = elf.section(i);
            // sh_link is the index of the string table holding the names, so it must be a real
            // section.
            if (s.sh_type != wanted || s.sh_entsize != sizeof(Elf64_Sym) || s.sh_link >= elf.sectionCount() ||
                !elf.fits(s.sh_offset, s.sh_size))
                continue;
            const auto strings = elf.section(s.sh_link);
            if (!elf.fits(strings.sh_offset, strings.sh_size)) continue;
            for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= s.sh_size; at += sizeof(Elf64_Sym)) {
                Elf64_Sym sym{};
                std::memcpy(&sym, elf.at(s.sh_offset + at), sizeof sym);
                if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_value == 0) continue;
                // A symbol of size 0 counts as one byte long. One at 0x1000 with size 0x20 covers
                // 0x1000 to 0x101f. Both sides are link-time addresses, which is what an address
                // minus the load bias gives.
                if (offset < sym.st_value || offset >= sym.st_value + std::max<std::uint64_t>(sym.st_size, 1)) continue;
                if (sym.st_name >= strings.sh_size) continue;
                const char* name = elf.at(strings.sh_offset + sym.st_name);
                // Bounded by the end of the string table, in case the last name has no terminator.
                const auto length = strnlen(name, strings.sh_size - sym.st_name);
                return demangled(std::string(name, length).c_str());
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::string elfBuildId(const std::filesystem::path& file) { return buildIdOf(ElfFile(file)); }

std::optional<std::string> elfFunctionAt(const std::filesystem::path& file, std::uint64_t offset) {
    return functionAt(ElfFile(file), offset);
}

void nameFrames(CrashReport& report) {
    // Each module file is read once; one whose build id changed since the crash names nothing.
    std::vector<std::unique_ptr<ElfFile>> files(report.modules.size());
    for (auto& frame : report.frames) {
        if (!frame.module || *frame.module >= report.modules.size()) continue;
        const auto& module = report.modules[*frame.module];
        if (module.buildId.empty()) continue;
        auto& file = files[*frame.module];
        if (!file) {
            file = std::make_unique<ElfFile>(module.path);
            // The mismatched file is replaced by one made from an empty path and stays in its
            // slot, so later frames of this module do not read the file again.
            if (buildIdOf(*file) != module.buildId) *file = ElfFile(std::filesystem::path());
        }
        // A return address points after its call: look up the byte before it.
        const auto at = frame.exact ? frame.offset : frame.offset - 1;
        if (file->valid() && frame.offset > 0) frame.function = functionAt(*file, at);
    }
}

}  // namespace corvane
