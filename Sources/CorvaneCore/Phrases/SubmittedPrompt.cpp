/*
 * Sorts what a host submitted into typed text, a notice about a background task, or markup with
 * nothing typed in it. The main path trims the input, peels known blocks off the front one by one
 * into a list, and then asks that list in a fixed order: notification first, slash command next,
 * shell input after that. What follows the blocks is cleaned of trailing blocks and paste markers
 * and counts as typed if anything remains. The smaller queries reuse the same block reader, so
 * they agree with the main path on what a host block is.
 */
#include "Phrases/SubmittedPrompt.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cstdint>
#include <vector>

#include "Text/Localization.hpp"
#include "Text/Regex.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

// The body and the rest are views into the text given to leadingBlock, so that text has to outlive
// the block; the tag is a copy of its own.
struct Block {
    std::string tag;
    std::string_view body;
    std::string_view rest;
};

// One host block at the very start of the text: "<tag>body</tag>" with a known tag; a block
// that is never closed runs to the end of the text. Body and rest are not trimmed.
std::optional<Block> leadingBlock(std::string_view text) {
    // The very first byte has to be "<", so callers strip leading white space before they ask.
    if (text.empty() || text.front() != '<') return std::nullopt;
    auto close = text.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    // The whole text between the angle brackets is compared, so a known tag written with
    // attributes is not taken for a host block.
    auto name = text.substr(1, close - 1);
    const auto& tags = SubmittedPrompt::hostTags();
    if (tags.find(name) == tags.end()) return std::nullopt;
    std::string closing = "</" + std::string(name) + ">";
    auto after = text.substr(close + 1);
    // The first closing tag ends the block, so blocks of the same name do not nest.
    auto end = after.find(closing);
    if (end == std::string_view::npos) return Block{std::string(name), after, {}};
    return Block{std::string(name), after.substr(0, end), after.substr(end + closing.size())};
}

// Reads one code point and moves the position past it; an ill-formed sequence yields U+FFFD. The
// position moves on either way, which is what lets the loops below end. It must be inside the text
// on entry.
char32_t decode(std::string_view text, size_t& at) {
    UChar32 c = 0;
    int32_t i = static_cast<int32_t>(at);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    at = static_cast<size_t>(i);
    return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
}

std::string_view withoutLeadingWhiteSpace(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t start = at;
        if (!text::isWhiteSpace(decode(text, at))) return text.substr(start);
    }
    return {};
}

// Code points are read forwards, and the end moves up after each one that is not white space: "ab
// \n" leaves it at 2.
std::string_view withoutTrailingWhiteSpace(std::string_view text) {
    size_t end = 0;
    size_t at = 0;
    while (at < text.size())
        if (!text::isWhiteSpace(decode(text, at))) end = at;
    return text.substr(0, end);
}

// The text between "<name>" and the next "</name>", or nullopt when either is missing.
std::optional<std::string_view> between(std::string_view text, std::string_view name) {
    std::string opening = "<" + std::string(name) + ">";
    std::string closing = "</" + std::string(name) + ">";
    auto start = text.find(opening);
    if (start == std::string_view::npos) return std::nullopt;
    start += opening.size();
    // The search starts after the opening tag, so a stray closing tag before it is ignored.
    auto end = text.find(closing, start);
    if (end == std::string_view::npos) return std::nullopt;
    return text.substr(start, end - start);
}

// This accepts more than the ASCII digits; the number parser in outcome then decides whether the
// run is usable.
bool isNumeric(char32_t c) { return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE; }

// A status that names a failure or a stop settles the outcome. With another status, or none, an
// exit code in the summary can still turn it into a failure.
SubmittedPrompt::TaskOutcome outcome(std::string_view body) {
    using Outcome = SubmittedPrompt::TaskOutcome;
    std::string status;
    if (auto word = between(body, "status")) status = text::lowercased(text::trimmed(*word));
    if (status == "failed" || status == "error" || status == "errored") return Outcome::failed;
    if (status == "killed" || status == "stopped" || status == "cancelled" || status == "canceled" ||
        status == "aborted")
        return Outcome::stopped;

    auto summary = between(body, "summary");
    if (!summary) return Outcome::finished;
    constexpr std::string_view marker = "exit code ";
    auto found = summary->find(marker);
    if (found == std::string_view::npos) return Outcome::finished;
    auto digits = summary->substr(found + marker.size());
    size_t at = 0;
    // Marks the end of the leading numeric run: "exit code 137)" leaves "137", which is not zero
    // and so means failed.
    size_t runEnd = 0;
    while (at < digits.size()) {
        if (!isNumeric(decode(digits, at))) break;
        runEnd = at;
    }
    auto run = digits.substr(0, runEnd);
    int64_t code = 0;
    auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), code, 10);
    // An empty run, a number too large for 64 bits or digits the parser does not take in full
    // count as no exit code.
    if (run.empty() || error != std::errc{} || end != run.data() + run.size()) return Outcome::finished;
    return code != 0 ? Outcome::failed : Outcome::finished;
}

// Removes host blocks at the end of the text, innermost last: "Fix it\n<system-reminder>…</system-reminder>".
std::string_view withoutTrailingBlocks(std::string_view text) {
    // Each round cuts off one block together with the space before it. The text gets shorter every
    // time, so the loop ends.
    while (true) {
        text = withoutTrailingWhiteSpace(text);
        if (text.empty() || text.back() != '>') return text;
        std::optional<std::string> opening;
        for (const auto& tag : SubmittedPrompt::hostTags()) {
            if (text.ends_with("</" + tag + ">")) {
                opening = "<" + tag + ">";
                break;
            }
        }
        if (!opening) return text;
        // The last opening tag is the one cut at, so an earlier block with the same name is left
        // for the next round. A closing tag with no opening one stays in the text.
        auto start = text.rfind(*opening);
        if (start == std::string_view::npos) return text;
        text = text.substr(0, start);
    }
}

std::string withoutPasteTags(std::string_view text) {
    // Text without the marker is returned untouched, including its runs of blanks.
    if (text.find("pasted_content") == std::string_view::npos) return std::string(text);
    // Matches opening and closing markers, with or without attributes. White space must come
    // before attributes, so a longer tag name that starts the same way is left alone.
    static const auto tags = Regex::make(R"(</?pasted_content(\s[^>]*)?>)");
    static const auto blanks = Regex::make("[ \t]{2,}");
    std::string out(text);
    // When the engine gives up the text keeps its markers: more text shown, nothing lost.
    if (tags) out = tags->replaceAll(out, " ").text;
    // Each marker became a space so that the words around it don't join; this shrinks the runs
    // that leaves. Line breaks are kept.
    if (blanks) out = blanks->replaceAll(out, " ").text;
    return text::trimmed(out);
}

}  // namespace

const std::set<std::string, std::less<>>& SubmittedPrompt::hostTags() {
    static const std::set<std::string, std::less<>> tags{
        "task-notification",    "system-reminder", "local-command-stdout", "local-command-stderr",
        "local-command-caveat", "command-name",    "command-message",      "command-args",
        "bash-input",           "bash-stdout",     "bash-stderr",          "user-prompt-submit-hook",
        "ide_selection",        "ide_opened_file",
    };
    return tags;
}

// The pointer leads into this object and holds only while the object lives and keeps its value.
const std::string* SubmittedPrompt::typedText() const {
    const auto* typed = std::get_if<Typed>(&value);
    return typed ? &typed->text : nullptr;
}

std::optional<SubmittedPrompt::TaskOutcome> SubmittedPrompt::taskOutcome() const {
    const auto* notification = std::get_if<TaskNotification>(&value);
    if (!notification) return std::nullopt;
    return notification->outcome;
}

SubmittedPrompt SubmittedPrompt::classify(std::string_view input) {
    // This copy must stay alive for the whole function, since the blocks hold views into it.
    std::string trimmedText = text::trimmed(input);
    std::string_view remaining = trimmedText;
    std::vector<Block> blocks;
    while (auto block = leadingBlock(remaining)) {
        // Without skipping the space between blocks, the next one would not begin with "<" and the
        // loop would stop early.
        remaining = withoutLeadingWhiteSpace(block->rest);
        blocks.push_back(std::move(*block));
    }

    // A notification wins over commands and text wherever it stands among the leading blocks.
    for (const auto& block : blocks)
        if (block.tag == "task-notification") return {TaskNotification{outcome(block.body)}};

    // Only the first block with the tag counts, even when it is blank and a later one is not.
    auto body = [&](std::string_view tag) -> std::optional<std::string> {
        for (const auto& block : blocks) {
            if (block.tag != tag) continue;
            std::string value = text::trimmed(block.body);
            if (value.empty()) return std::nullopt;
            return value;
        }
        return std::nullopt;
    };

    // A name "commit" with the arguments "-m x" becomes "/commit -m x"; a slash that is already
    // there is not doubled.
    if (auto command = body("command-name")) {
        if (!command->starts_with("/")) command->insert(0, "/");
        if (auto arguments = body("command-args")) return {Typed{*command + " " + *arguments}};
        return {Typed{*command}};
    }
    if (auto shell = body("bash-input")) return {Typed{"! " + *shell}};

    std::string cleaned = withoutPasteTags(withoutTrailingBlocks(remaining));
    // This check keeps the promise that typed text is not empty.
    if (cleaned.empty()) return {Injected{}};
    return {Typed{std::move(cleaned)}};
}

bool SubmittedPrompt::needsCleaning(std::string_view text) {
    if (startsWithHostTag(text)) return true;
    return text.find("<pasted_content") != std::string_view::npos;
}

bool SubmittedPrompt::startsWithHostTag(std::string_view text) { return leadingBlock(text::trimmed(text)).has_value(); }

// Looks at the first block alone, whereas classify accepts a notification behind other leading
// blocks. An id that is missing or blank becomes nullopt without failing the whole result.
std::optional<SubmittedPrompt::NotifiedTask> SubmittedPrompt::notifiedTask(std::string_view input) {
    std::string trimmedText = text::trimmed(input);
    auto block = leadingBlock(trimmedText);
    if (!block || block->tag != "task-notification") return std::nullopt;
    auto inner = [&](std::string_view name) -> std::optional<std::string> {
        auto value = between(block->body, name);
        if (!value) return std::nullopt;
        std::string trimmedValue = text::trimmed(*value);
        if (trimmedValue.empty()) return std::nullopt;
        return trimmedValue;
    };
    return NotifiedTask{inner("task-id"), inner("tool-use-id")};
}

std::string activity(SubmittedPrompt::TaskOutcome outcome) {
    switch (outcome) {
        case SubmittedPrompt::TaskOutcome::failed:
            return l10n::tr("Background task failed");
        case SubmittedPrompt::TaskOutcome::stopped:
            return l10n::tr("Background task stopped");
        case SubmittedPrompt::TaskOutcome::finished:
            break;
    }
    return l10n::tr("Background task finished");
}

}  // namespace corvane
