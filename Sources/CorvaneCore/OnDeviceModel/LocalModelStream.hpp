#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "OnDeviceModel/LocalModelAnswer.hpp"

namespace corvane {

// A chat answer a model server streams ("stream": true) as server-sent events, one piece of the
// text per event, read as its bytes come, cut wherever the network cut them. The text is whole
// only once the server says so (a finish reason, or "[DONE]"): a stream that breaks off earlier is
// no answer, never the half of one.
class LocalModelStream {
public:
    // The most one event may hold, in bytes: a line that runs on past it is no stream of ours.
    static constexpr size_t eventLimit = 256 * 1024;

    // `textLimit`: the most of the answer's text that is kept; a longer one fails as too long.
    explicit LocalModelStream(size_t textLimit);

    // Reads the next bytes of the stream.
    void feed(std::string_view bytes);
    // Whether the server has said the answer is whole.
    bool whole() const { return done_; }
    // Whether the stream already failed, so reading more is of no use.
    bool failed() const { return failure_.has_value(); }
    // What the stream held once it ended: the text, or why there is none.
    LocalModelAnswer answer() const;

private:
    void line(std::string_view text);
    void event();
    void fail(LocalModelFailure::Kind kind, std::string description);

    size_t textLimit_;
    std::string line_;
    bool lineEndedWithCr_ = false;
    std::string data_;
    bool hasData_ = false;
    std::string text_;
    bool done_ = false;
    bool sawEvent_ = false;
    std::optional<LocalModelFailure> failure_;
};

// Whether a reply's content type says it is an event stream.
bool isEventStream(std::string_view contentType);

// A whole streamed reply read at once: an error status is read as a plain reply, since servers
// answer a request they refuse with a JSON body, not a stream.
LocalModelAnswer localModelStreamAnswer(int status, std::string_view body, size_t textLimit);

}  // namespace corvane
