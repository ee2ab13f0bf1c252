/*
 * Reads a model server's event stream, handed over in pieces of any size, into one answer or one
 * failure. Bytes pass from feed, which finds the lines, to line, which gathers the data of an
 * event, to event, which parses it and adds to the text. The first failure sticks and ends the
 * reading. The text counts only once an event has marked the answer as finished, so a broken
 * connection is never taken for a whole answer.
 */
#include "OnDeviceModel/LocalModelStream.hpp"

#include <cctype>
#include <nlohmann/json.hpp>

#include "Foundation/JsonWriter.hpp"

namespace corvane {

namespace {

using Kind = LocalModelFailure::Kind;

bool mentionsContext(std::string_view text) {
    return text.find("context") != std::string_view::npos || text.find("n_ctx") != std::string_view::npos;
}

}  // namespace

LocalModelStream::LocalModelStream(size_t textLimit) : textLimit_(textLimit) {}

// A later failure does not replace the first. What was gathered is dropped, since answer returns
// the failure alone from here on.
void LocalModelStream::fail(Kind kind, std::string description) {
    if (failure_) return;
    failure_ = LocalModelFailure{kind, std::move(description)};
    line_.clear();
    line_.shrink_to_fit();
    data_.clear();
    data_.shrink_to_fit();
    text_.clear();
    text_.shrink_to_fit();
}

// A piece may end anywhere, even within a line; the rest waits in line_ for the next call.
void LocalModelStream::feed(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size() && !failure_) {
        // A CR ends a line as a LF does; the LF of a CR LF pair may come in the next piece.
        if (lineEndedWithCr_) {
            // Without this, "data: x\r" followed by a piece starting with "\n" would look like a
            // blank line and end the event too early.
            lineEndedWithCr_ = false;
            if (bytes[at] == '\n') {
                ++at;
                continue;
            }
        }
        const size_t end = bytes.find_first_of("\r\n", at);
        const std::string_view piece = bytes.substr(at, end == std::string_view::npos ? bytes.size() - at : end - at);
        // Checked before appending, so a line that never ends cannot grow the buffer past the
        // limit.
        if (line_.size() + piece.size() > eventLimit)
            return fail(Kind::tooLarge, "one event of the local model's stream is larger than " +
                                            std::to_string(eventLimit / 1024) + " KB, so it was not read");
        line_.append(piece);
        if (end == std::string_view::npos) return;
        lineEndedWithCr_ = bytes[end] == '\r';
        at = end + 1;
        // The line is moved out first because line may call fail, which clears line_; a view into
        // line_ would then point at freed text.
        std::string whole = std::move(line_);
        line_.clear();
        line(whole);
    }
}

void LocalModelStream::line(std::string_view text) {
    // A blank line ends the event; a line that starts with a colon is a comment (a keep-alive).
    if (text.empty()) return event();
    if (text.front() == ':') return;
    // A line without a colon is all field name with an empty value, so a bare "data" adds an empty
    // data line.
    const size_t colon = text.find(':');
    const std::string_view field = text.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    // Just one space belongs to the separator; further ones are part of the value.
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (field != "data") return;
    if (data_.size() + value.size() + 1 > eventLimit)
        return fail(Kind::tooLarge, "one event of the local model's stream is larger than " +
                                        std::to_string(eventLimit / 1024) + " KB, so it was not read");
    // Several data lines are joined by line breaks: "data: a" and "data: b" become "a\nb". The
    // flag is asked rather than the text, because a first data line may be empty.
    if (hasData_) data_.push_back('\n');
    data_.append(value);
    hasData_ = true;
}

void LocalModelStream::event() {
    // Blank lines after comments or other fields end nothing, so keep-alives do not count as an
    // event.
    if (!hasData_) return;
    const std::string data = std::move(data_);
    data_.clear();
    hasData_ = false;
    sawEvent_ = true;
    if (data == "[DONE]") {
        done_ = true;
        return;
    }
    // Read with the depth limit of all outside JSON.
    const auto parsed = parseJson(data);
    if (!parsed || !parsed->is_object())
        return fail(Kind::refused, "the local model's stream holds an event that is no answer");
    const nlohmann::json& chunk = *parsed;
    if (chunk.contains("error")) {
        // The raw event is searched, so the words are found wherever in the error they stand.
        if (mentionsContext(data))
            return fail(Kind::contextExceeded, "the prompt does not fit the local model's context");
        return fail(Kind::refused, "the local model's stream reported an error");
    }
    if (!chunk.contains("choices") || !chunk["choices"].is_array())
        return fail(Kind::refused, "the local model's stream holds an event that is no answer");
    // A closing event may carry no choice at all, only the counts of tokens.
    if (chunk["choices"].empty()) return;
    const auto& first = chunk["choices"][0];
    if (!first.is_object()) return fail(Kind::refused, "the local model's stream holds an event that is no answer");
    // A choice without a delta is no failure; its finish reason is still read below.
    if (first.contains("delta") && first["delta"].is_object()) {
        const auto& delta = first["delta"];
        if (delta.contains("refusal") && delta["refusal"].is_string() && !delta["refusal"].get<std::string>().empty())
            return fail(Kind::declined, "the local model declined");
        if (delta.contains("content") && delta["content"].is_string()) {
            const auto& piece = delta["content"].get_ref<const std::string&>();
            if (text_.size() + piece.size() > textLimit_)
                return fail(Kind::tooLarge, "the local model's answer is larger than " +
                                                std::to_string(textLimit_ / (1024 * 1024)) + " MB, so it was not read");
            text_.append(piece);
        } else if (delta.contains("content") && !delta["content"].is_null()) {
            // A null content passes, as in an event that carries no text; any other value that is
            // not a string is a failure.
            return fail(Kind::refused, "the local model's stream holds an event that is no answer");
        }
    }
    // Read after the content, so text that comes in the same event as the finish reason is kept.
    if (first.contains("finish_reason") && first["finish_reason"].is_string()) {
        const auto& finish = first["finish_reason"].get_ref<const std::string&>();
        if (finish == "content_filter") return fail(Kind::contentFilter, "the local model's filter stopped the answer");
        // Reading goes on after this, since an event with token counts alone may still follow.
        if (!finish.empty()) done_ = true;
    }
}

// Text is returned only without a failure and with the end seen; it may be empty when the model
// finished without content.
LocalModelAnswer LocalModelStream::answer() const {
    if (failure_) return *failure_;
    if (!sawEvent_) return LocalModelFailure{Kind::refused, "the local model's stream held no answer"};
    if (!done_) return LocalModelFailure{Kind::refused, "the local model's answer broke off before it was whole"};
    return text_;
}

// Compares the media type alone, ignoring letter case, outer spaces and parameters:
// "Text/Event-Stream; charset=utf-8" is accepted.
bool isEventStream(std::string_view contentType) {
    const std::string_view type = contentType.substr(0, contentType.find(';'));
    constexpr std::string_view wanted = "text/event-stream";
    size_t begin = type.find_first_not_of(' ');
    if (begin == std::string_view::npos) return false;
    const std::string_view trimmed = type.substr(begin, type.find_last_not_of(' ') + 1 - begin);
    if (trimmed.size() != wanted.size()) return false;
    for (size_t i = 0; i < wanted.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(trimmed[i])) != wanted[i]) return false;
    return true;
}

LocalModelAnswer localModelStreamAnswer(int status, std::string_view body, size_t textLimit) {
    // A reply with another status is read as one whole body, not as a stream.
    if (status != 200) return localModelAnswer(status, body);
    LocalModelStream stream(textLimit);
    stream.feed(body);
    // The last event may lack its blank line when the server closes right after it.
    if (!stream.failed()) stream.feed("\n\n");
    return stream.answer();
}

}  // namespace corvane
