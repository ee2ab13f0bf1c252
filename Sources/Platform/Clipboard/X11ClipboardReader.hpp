#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// Reads the CLIPBOARD selection on a thread and an X connection of its own, so an owner that is
// slow or never answers holds neither the main thread nor the toolkit's connection. Each answer
// (the target list, each target, each piece of a large transfer) has `answerTime` to arrive; when
// one does not, the whole read gives nothing.
class X11ClipboardReader {
public:
    struct Raw {
        std::vector<std::string> targets;          // the owner's targets, protocol ones left out
        std::map<std::string, std::string> bytes;  // the targets that were read, by name
    };
    // Given the owner's targets, the ones to read, in order.
    using Choice = std::function<std::vector<std::string>(const std::vector<std::string>& targets)>;
    using Done = std::function<void(std::optional<Raw>)>;

    // Nullptr when the display cannot be opened.
    static std::unique_ptr<X11ClipboardReader> open(const std::string& displayName,
                                                    std::chrono::milliseconds answerTime, long long maximumBytes);
    virtual ~X11ClipboardReader() = default;

    // Queues one read; `done` runs on the reader's thread. A reader being destroyed abandons the
    // read under way and answers the queued ones with nothing.
    virtual void read(Choice choose, Done done) = 0;
};

}  // namespace corvane
