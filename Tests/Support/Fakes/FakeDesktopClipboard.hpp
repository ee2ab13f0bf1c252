#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Clipboard/DesktopClipboard.hpp"

namespace corvane::test {

// A clipboard a test fills: offer() stands for another program's copy (one change), write() and
// clear() are the program's own. Every write is kept in `writes`.
class FakeDesktopClipboard final : public DesktopClipboard {
public:
    struct Offer {
        std::vector<std::string> types;  // MIME names, as the owner lists them
        std::optional<std::string> text;
        std::map<std::string, std::string> data;  // by MIME name
        std::vector<std::filesystem::path> files;
    };

    void offer(Offer offer) {
        offer_ = std::move(offer);
        ++count_;
        if (tells && changed_) changed_();
    }

    // Whether the clipboard tells another program's changes, as the desktop's does; polled if not.
    bool tells = false;
    bool tellChanges(std::function<void()> changed) override {
        changed_ = std::move(changed);
        return tells;
    }

    long long changeCount() const override { return count_; }
    std::vector<std::string> types() const override { return offer_.types; }
    std::optional<std::string> text() const override { return offer_.text; }
    std::optional<std::string> data(std::string_view type) const override {
        const auto found = offer_.data.find(std::string(type));
        if (found == offer_.data.end()) return std::nullopt;
        return found->second;
    }
    std::vector<std::filesystem::path> files() const override { return offer_.files; }
    void clear() override {
        offer_ = {};
        ++count_;
    }
    void write(const ClipboardContents& contents) override {
        writes.push_back(contents);
        offer_ = {};
        if (contents.text) {
            offer_.types.push_back("text/plain;charset=utf-8");
            offer_.text = contents.text;
        }
        if (contents.png) {
            offer_.types.push_back("image/png");
            offer_.data["image/png"] = *contents.png;
        }
        if (contents.concealed) {
            offer_.types.push_back("x-kde-passwordManagerHint");
            offer_.data["x-kde-passwordManagerHint"] = "secret";
        }
        if (!contents.files.empty()) {
            offer_.types.push_back("text/uri-list");
            offer_.types.push_back("x-special/gnome-copied-files");
            offer_.files = contents.files;
        }
        ++count_;
    }

    std::vector<ClipboardContents> writes;

private:
    std::function<void()> changed_;
    Offer offer_;
    long long count_ = 0;
};

}  // namespace corvane::test
