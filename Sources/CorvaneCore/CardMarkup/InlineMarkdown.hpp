#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

// One stretch of text with what inline Markdown made of it.
struct InlineRun {
    std::string text{};
    bool code = false;
    bool emphasis = false;
    bool strong = false;
    std::optional<std::string> link{};  // the target, as written
    bool strike = false;                // only when the parse was asked for strikethrough

    bool operator==(const InlineRun&) const = default;
    bool sameLook(const InlineRun& other) const {
        return code == other.code && emphasis == other.emphasis && strong == other.strong && link == other.link &&
               strike == other.strike;
    }
};

// Inline Markdown of short agent texts: code spans, emphasis, strong emphasis, inline links and
// autolinks, and backslash escapes. White space and line breaks stay as written, block syntax
// (headings, list markers, quotes, fences) stays text, and markers without a partner stay text.
namespace InlineMarkdown {

// The runs in order, adjacent runs of one look merged; nullopt when the parser rejects the text
// (it is not valid UTF-8), which the caller then shows as it came.
std::optional<std::vector<InlineRun>> parse(std::string_view raw);
// The same, and with `strikethrough` a pair of "~~" runs strikes the text between them through
// (the notes of a call use it; agent texts keep their tildes).
std::optional<std::vector<InlineRun>> parse(std::string_view raw, bool strikethrough);

// What a rendered text is remembered by: the text as passed, the caller's size and the island's
// text scale at the time.
struct Key {
    std::string raw{};
    double size = 0;
    double scale = 1;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& key) const noexcept;
};

}  // namespace InlineMarkdown

// A memo of at most `capacity` entries that forgets the oldest stored key first; a hit does not
// make a key younger. Not thread-safe: one thread owns it.
template <typename K, typename V, typename Hash = std::hash<K>>
class FifoMemo final {
public:
    explicit FifoMemo(size_t capacity) : capacity_(capacity) {}

    template <typename Make>
    const V& get(const K& key, Make&& make) {
        if (auto found = values_.find(key); found != values_.end()) return found->second;
        V value = make();
        if (order_.size() >= capacity_ && !order_.empty()) {
            values_.erase(order_.front());
            order_.pop_front();
        }
        order_.push_back(key);
        return values_.emplace(key, std::move(value)).first->second;
    }

    bool contains(const K& key) const { return values_.count(key) > 0; }
    size_t size() const { return values_.size(); }
    size_t capacity() const { return capacity_; }
    void clear() {
        values_.clear();
        order_.clear();
    }

private:
    size_t capacity_;
    std::unordered_map<K, V, Hash> values_;
    std::deque<K> order_;
};

}  // namespace corvane
