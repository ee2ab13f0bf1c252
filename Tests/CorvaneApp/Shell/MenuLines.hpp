#pragma once

#include <QMenu>
#include <string>
#include <vector>

namespace corvane::test {

// A menu as lines: "Title" (with " [shortcut]" when it has one, " #tag" when tagged, " (hidden)"
// when hidden), "---" for a separator, "Title >" for a submenu.
std::vector<std::string> describe(const QMenu& menu);

}  // namespace corvane::test
