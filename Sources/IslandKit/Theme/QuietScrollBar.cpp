#include "IslandKit/Theme/QuietScrollBar.hpp"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace corvane {

void quietScrollBar(QAbstractScrollArea& area) {
    // Only the bar is styled, so nothing inside the view takes the style sheet on.
    area.verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; border: none; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 56); border-radius: 3px;"
        " min-height: 32px; margin: 2px 2px 2px 2px; }"
        "QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 90); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

}  // namespace corvane
