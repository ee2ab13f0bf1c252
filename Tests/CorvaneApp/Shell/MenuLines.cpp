/*
 * Turns a menu into plain text lines, in menu order, so that a test can compare titles, shortcuts,
 * tags and visibility at once.
 */
#include "MenuLines.hpp"

#include <QAction>
#include <QKeySequence>

#include "CorvaneApp/Shell/StatusMenus.hpp"

namespace corvane::test {

std::vector<std::string> describe(const QMenu& menu) {
    std::vector<std::string> lines;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines.push_back("---");
            continue;
        }
        std::string line = action->text().toStdString();
        // The marks are added in a fixed order, for example "Open [Ctrl+O] #3 (hidden)", and
        // expected lines must follow it.
        if (action->menu()) line += " >";
        if (!action->shortcut().isEmpty()) line += " [" + action->shortcut().toString().toStdString() + "]";
        if (auto tag = StatusMenus::tag(action)) line += " #" + std::to_string(*tag);
        if (!action->isVisible()) line += " (hidden)";
        lines.push_back(line);
    }
    return lines;
}

}  // namespace corvane::test
