#include "CorvaneApp/MainWindow/MainWindowRules.hpp"

#include <cmath>

namespace corvane {

MainWindowRules::Detail MainWindowRules::detail(bool callsIsPlace, std::string_view query) {
    size_t first = query.find_first_not_of(" \t");
    bool blank = first == std::string_view::npos;
    return callsIsPlace && blank ? Detail::callsPage : Detail::settingsColumn;
}

QPoint MainWindowRules::centredOrigin(const QRect& visible, const QSize& size) {
    const double left = visible.x(), top = visible.y();
    const double width = visible.width(), height = visible.height();
    double x = left + (width - size.width()) / 2.0;
    double y = top + height / 2.0 - size.height() / 2.0 - 0.08 * height;
    // Keep the top inside first, then the bottom, so that a window taller than the free area
    // keeps its bottom in view, as the lower edge wins.
    if (y < top) y = top;
    if (y + size.height() > top + height) y = top + height - size.height();
    return {int(std::round(x)), int(std::round(y))};
}

}  // namespace corvane
