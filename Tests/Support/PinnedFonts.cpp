#include "Support/PinnedFonts.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Support/TestEnvironment.hpp"

namespace corvane::test {

namespace {

// Every other font on the machine is rejected, the DejaVu family but its monospace cut included.
constexpr const char* kConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/opentype/inter</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/material-design-icons-iconfont</dir>
  <cachedir>CACHE</cachedir>
  <selectfont>
    <acceptfont>
      <glob>/usr/share/fonts/opentype/inter/Inter-*</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSansMono*</glob>
      <glob>/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf</glob>
    </acceptfont>
    <rejectfont>
      <glob>*</glob>
    </rejectfont>
  </selectfont>
  <alias binding="same"><family>sans-serif</family><prefer><family>Inter</family></prefer></alias>
  <alias binding="same"><family>Sans Serif</family><prefer><family>Inter</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>Inter</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>
)";

}  // namespace

void usePinnedFonts() {
    // One folder in the build for every test program, so that fontconfig scans the fonts once and
    // each later program reads its cache (a fresh cache costs every program a scan of the fonts).
    // fontconfig writes its caches under a lock and renames them into place, so programs that
    // start together share the folder safely.
    static const std::filesystem::path file = [] {
        const std::filesystem::path folder = buildBin().parent_path() / "pinned-fonts";
        std::filesystem::create_directories(folder / "cache");
        std::string config = kConfig;
        config.replace(config.find("CACHE"), 5, (folder / "cache").string());
        const std::filesystem::path path = folder / "fonts.conf";
        std::error_code error;
        if (!std::filesystem::exists(path, error) || readFile(path) != config) {
            // Written whole under a name of its own, then renamed, so no program reads half a file.
            const std::filesystem::path partial = folder / ("fonts.conf." + std::to_string(::getpid()));
            writeFile(partial, config);
            std::filesystem::rename(partial, path);
        }
        return path;
    }();
    ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
}

}  // namespace corvane::test
