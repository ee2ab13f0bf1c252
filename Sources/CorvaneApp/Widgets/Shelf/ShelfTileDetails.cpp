/*
 * Builds the words of a shelf tile, decides whether a remove press counts and divides a width into
 * grid columns. Tooltip and subtitle are put together from the item at each call and share one
 * byte format. The remove guard remembers the last press it let through.
 */
#include "CorvaneApp/Widgets/Shelf/ShelfTileDetails.hpp"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "Text/ByteFormat.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The date a file's modification time takes when it cannot be read: long before anything here.
constexpr double kUnreadableBefore = -62135769600.0 + 1;

std::string upper(std::string text) {
    // The parameter is unsigned char because std::toupper is undefined for most negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

}  // namespace

std::string ShelfTileDetails::bytes(int64_t count) { return text::byteCount(count); }

std::vector<std::string> ShelfTileDetails::parts(const ShelfItem& item) {
    std::vector<std::string> parts;
    if (item.sizeIsKnown) parts.push_back(item.isDirectory && item.size == 0 ? l10n::tr("empty") : bytes(item.size));
    if (item.modified.secondsSince1970 > kUnreadableBefore) {
        const QDateTime when =
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(item.modified.secondsSince1970 * 1000)));
        const QLocale locale;
        const QString date = locale.toString(when.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" ") +
                             locale.toString(when.time(), QLocale::ShortFormat);
        parts.push_back(l10n::tr("modified %@", {date.toStdString()}));
    }
    return parts;
}

std::string ShelfTileDetails::subtitle(const ShelfItem& item) {
    if (item.isDirectory) {
        if (!item.sizeIsKnown) return l10n::tr("Folder");
        if (item.size == 0) return l10n::tr("Folder · Empty");
        return l10n::tr("Folder · %@", {bytes(item.size)});
    }
    const std::string size = bytes(item.size);
    const std::string extension = item.path.extension().string();
    // path::extension() keeps its dot, so notes.pdf gives .pdf and reads PDF; a name with no
    // extension, or ending in a bare dot, shows the size alone.
    if (extension.size() <= 1) return size;
    return upper(extension.substr(1)) + " · " + size;
}

std::string ShelfTileDetails::help(const ShelfItem& item) {
    const auto all = parts(item);
    if (all.empty()) return l10n::tr("Double-click to open");
    std::string joined;
    for (const auto& part : all) joined += (joined.empty() ? "" : " · ") + part;
    return l10n::tr("%@ — double-click to open", {joined});
}

std::string ShelfTileDetails::arrivingSubtitle() {
    static const std::string text = l10n::tr("Adding…");
    return text;
}

// A refused press leaves last untouched, so the interval runs from the last allowed one. With
// within at 0.4, a press 0.2 s later and 3 pt away is refused; one 5 pt away passes.
bool ShelfRemoveGuard::allowsRemoval(double x, double y, Date date, double within) {
    if (last && date.secondsSince1970 - last->at.secondsSince1970 < within && std::abs(x - last->x) <= 4 &&
        std::abs(y - last->y) <= 4)
        return false;
    last = Press{date, x, y};
    return true;
}

ShelfGridColumns ShelfGridColumns::fitting(double width) {
    ShelfGridColumns columns;
    // n columns need 76n + 8(n - 1), so one gap is added before dividing by 84. A width of 300
    // gives 308 / 84, floored to 3, each (300 - 16) / 3 = 94.67 wide.
    columns.count = std::max(1, static_cast<int>(std::floor((width + spacing) / (minimum + spacing))));
    columns.width = std::min(maximum, (width - spacing * (columns.count - 1)) / columns.count);
    return columns;
}

}  // namespace corvane
