#pragma once

namespace corvane::test {

// Pins the fonts this test program sees to Inter (the UI font), DejaVu Sans Mono (monospace) and
// Material Icons, through a fontconfig file of its own, so that text measures and pictures come
// out the same on every machine. Call before the application is made: fontconfig reads its
// configuration once.
void usePinnedFonts();

}  // namespace corvane::test
