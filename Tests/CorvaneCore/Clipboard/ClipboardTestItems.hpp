/*
 * Builds clipboard items for tests in one call, with one builder for each of the text, image and
 * file payloads. The payload and the fingerprint come from the same string, so a test cannot end
 * up with an item whose fingerprint belongs to other content.
 */
#pragma once

#include <string>

#include "Clipboard/ClipboardItem.hpp"

namespace corvane::test {

// Items with readable ids ("T1" style ids are fine for the history; the store needs real UUIDs).
inline ClipboardItem textItem(const std::string& id, const std::string& text, double copiedAt, bool pinned = false) {
    ClipboardItem item;
    item.id = id;
    item.payload = ClipboardItem::Text{text};
    item.fingerprint = ClipboardItem::textFingerprint(text);
    item.copiedAt = Date{copiedAt};
    item.pinned = pinned;
    return item;
}

inline ClipboardItem imageItem(const std::string& id, const std::string& file, double copiedAt, bool pinned = false) {
    ClipboardItem item;
    item.id = id;
    // The two numbers are the same for every image built here, and the fingerprint is computed
    // from the file name alone.
    item.payload = ClipboardItem::Image{file, 1280, 800};
    item.fingerprint = ClipboardItem::imageFingerprint(file);
    item.copiedAt = Date{copiedAt};
    item.pinned = pinned;
    return item;
}

inline ClipboardItem fileItem(const std::string& id, const std::string& path, double copiedAt, bool pinned = false) {
    ClipboardItem item;
    item.id = id;
    item.payload = ClipboardItem::File{path, {}};
    item.fingerprint = ClipboardItem::fileFingerprint(path);
    item.copiedAt = Date{copiedAt};
    item.pinned = pinned;
    return item;
}

}  // namespace corvane::test
