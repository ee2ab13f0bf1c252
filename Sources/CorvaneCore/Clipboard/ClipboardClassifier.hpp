#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace corvane {

// Why the last clipboard change was not kept.
struct ClipboardSkipReason {
    struct MarkedPrivate {
        std::string type;
        bool operator==(const MarkedPrivate&) const = default;
    };
    struct IgnoredType {
        std::string type;
        bool operator==(const IgnoredType&) const = default;
    };
    struct IgnoredApp {
        std::string appId;
        bool operator==(const IgnoredApp&) const = default;
    };
    struct TooLarge {
        long long bytes = 0;
        bool operator==(const TooLarge&) const = default;
    };
    struct Empty {
        bool operator==(const Empty&) const = default;
    };
    struct Unsupported {
        bool operator==(const Unsupported&) const = default;
    };
    std::variant<MarkedPrivate, IgnoredType, IgnoredApp, TooLarge, Empty, Unsupported> reason;

    bool operator==(const ClipboardSkipReason&) const = default;

    // A lower-case clause without a final full stop, to be set into a sentence. `appName` names an
    // application by its id; it is called once, and only for an ignored application.
    std::string words(const std::function<std::string(const std::string&)>& appName) const;
    // The sentence the list shows after a copy was refused for its size.
    static std::string tooLargeNotice(long long bytes);
};

// What one clipboard change becomes.
struct ClipboardDecision {
    struct Skip {
        ClipboardSkipReason reason;
        bool operator==(const Skip&) const = default;
    };
    struct TakeText {
        bool operator==(const TakeText&) const = default;
    };
    struct TakeImage {
        bool operator==(const TakeImage&) const = default;
    };
    struct TakeFile {
        bool operator==(const TakeFile&) const = default;
    };
    std::variant<Skip, TakeText, TakeImage, TakeFile> decision;

    bool operator==(const ClipboardDecision&) const = default;

    static ClipboardDecision skip(ClipboardSkipReason::MarkedPrivate r) { return {Skip{{r}}}; }
    static ClipboardDecision skip(ClipboardSkipReason::IgnoredType r) { return {Skip{{r}}}; }
    static ClipboardDecision skip(ClipboardSkipReason::IgnoredApp r) { return {Skip{{r}}}; }
    static ClipboardDecision unsupported() { return {Skip{{ClipboardSkipReason::Unsupported{}}}}; }
    static ClipboardDecision takeText() { return {TakeText{}}; }
    static ClipboardDecision takeImage() { return {TakeImage{}}; }
    static ClipboardDecision takeFile() { return {TakeFile{}}; }
};

// Decides from the clipboard's MIME names and the source application alone, never from the
// content, whether a change is recorded and as what. A URL list counts as files: the caller leaves
// the file types out when its URLs are not local files.
struct ClipboardClassifier {
    std::set<std::string> ignoredTypes;
    std::set<std::string> ignoredApps;

    bool operator==(const ClipboardClassifier&) const = default;

    // Markers by which an application says a copy is secret; they apply whatever `ignoredTypes`
    // holds.
    static const std::set<std::string>& alwaysIgnoredTypes();
    // Types that password managers and similar tools put on their copies.
    static const std::set<std::string>& defaultIgnoredTypes();
    // The desktop's keychain and password managers, by the ids they run under here and elsewhere.
    static const std::set<std::string>& defaultIgnoredApps();
    // Exact names of plain text; "text/plain;charset=…" with any charset is text too.
    static const std::set<std::string>& textTypes();
    static const std::set<std::string>& fileTypes();
    static const std::set<std::string>& imageTypes();

    // First rule wins: a marker type anywhere in the list, an ignored type (in list order), an
    // ignored source, a file URL, text, a picture; otherwise unsupported.
    ClipboardDecision decide(const std::vector<std::string>& types,
                             const std::optional<std::string>& sourceAppId) const;
};

}  // namespace corvane
