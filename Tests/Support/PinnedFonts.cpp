#include "Support/PinnedFonts.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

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
    static const std::filesystem::path file = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-fonts-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the pinned fonts");
        const std::filesystem::path folder = pattern;
        std::string config = kConfig;
        config.replace(config.find("CACHE"), 5, (folder / "cache").string());
        const std::filesystem::path path = folder / "fonts.conf";
        std::ofstream(path) << config;
        return path;
    }();
    ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
}

}  // namespace corvane::test
