#include "CorvaneApp/Meetings/CallAudio/CallMuteReader.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

namespace corvane {
namespace {

bool isPressable(std::string_view role) {
    return std::find(CallMuteReader::pressable.begin(), CallMuteReader::pressable.end(), role) !=
           CallMuteReader::pressable.end();
}

// A check box, or a toggle button (read as a push button that carries a state).
std::optional<bool> checkedState(const std::string& role, std::optional<double> value) {
    if ((role != "check box" && role != "push button") || !value) return std::nullopt;
    return static_cast<long long>(*value) == 1;
}

std::vector<std::string> labelsOf(const AccessibleTree::Fields& fields) {
    std::vector<std::string> labels;
    for (const auto& label : {fields.description, fields.title})
        if (label && !label->empty()) labels.push_back(*label);
    return labels;
}

// The host of an address, else the whole address.
std::string hostOf(const std::string& address) {
    const auto scheme = address.find("://");
    if (scheme == std::string::npos) return address;
    const auto start = scheme + 3;
    auto end = address.find_first_of("/?#", start);
    std::string authority = address.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (const auto colon = authority.rfind(':'); colon != std::string::npos && authority.find(']') == std::string::npos)
        authority.erase(colon);
    return authority.empty() ? address : authority;
}

bool speaksOfSound(const std::string& label) {
    std::string lower = label;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"mute", "micro", "silenc", "audio"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

// The first 40 characters (not bytes) and "…" when there are more.
std::string shortened(const std::string& label) {
    size_t characters = 0;
    for (size_t i = 0; i < label.size(); ++i) {
        if ((static_cast<unsigned char>(label[i]) & 0xC0) == 0x80) continue;
        if (characters == 40) return label.substr(0, i) + "…";
        ++characters;
    }
    return label;
}

}  // namespace

CallMuteReader::CallMuteReader(AccessibleTree& tree, Element application, Family family, std::shared_ptr<Clock> clock)
    : tree_(tree), application_(std::move(application)), family_(family), clock_(std::move(clock)) {}

CallMuteReader::Look CallMuteReader::look() {
    // A button whose read said nothing, kept while a search looks for one that replaced it.
    std::optional<Button> kept;
    if (button_) {
        if (auto muted = read(*button_)) {
            button_->unanswered = 0;
            return {muted, std::nullopt};
        }
        // A read that says nothing tells little of the button: it may be busy, it may be caught
        // while the page relabels it (Chromium answers with an empty name for a moment), or it may
        // have gone with a page the application rebuilt. The held one is kept, its state unknown,
        // until too many reads in a row said nothing; the first of them also starts a search for a
        // button that replaced it, and only the held one is asked after that, so that a busy bus
        // is not loaded with a search at every look, and a relabelled button is read again at the
        // next look rather than after a whole new search.
        if (++button_->unanswered < kUnansweredReads) {
            if (button_->unanswered > 1 && !walk_) return {};
            kept = std::move(button_);
        }
        button_.reset();
    }
    const auto keepHeld = [&]() -> Look {
        if (kept) button_ = std::move(kept);
        return {};
    };
    if (!walk_) {
        if (nextSearch_ && clock_->now() < *nextSearch_) return keepHeld();
        walk_.emplace();
        tree_.forget(application_);
        for (auto& window : tree_.windows(application_)) walk_->queue.emplace_back(std::move(window), family_);
        foundNoWindow_ = walk_->queue.empty();
    }
    const auto started = clock_->now();
    const bool over = walk(*walk_, started + Clock::duration(kDeadline));
    walk_->found.seconds += std::chrono::duration<double>(clock_->now() - started).count();
    // Cut short by its time: no verdict yet, the walk goes on at the next look.
    if (!over) return keepHeld();
    Search found = std::move(walk_->found);
    walk_.reset();
    const std::string milliseconds = std::to_string(static_cast<long long>(found.seconds * 1000));
    const std::string counts = std::to_string(found.looked) + " elements, " + milliseconds + " ms";
    if (found.hit) {
        const Hit& hit = *found.hit;
        button_ = Button{hit.element, hit.role, hit.roleName, hit.family};
        backoff_ = 1;
        saidNotFound_ = false;
        Look result{hit.muted, std::nullopt};
        if (!foundBefore_) {
            const std::string place = hit.family != family_ && found.callPage ? " on " + *found.callPage : "";
            result.note = "found " + hit.roleName + " \"" + hit.label + "\"" + place + " (" + counts + ")";
        }
        foundBefore_ = true;
        return result;
    }
    if (kept) return keepHeld();
    if (found.unanswered > 0) {
        // A slow moment of the application (a busy browser misses the 250 ms often) is no sign that
        // the button is gone: look again soon rather than going blind for up to 15 s.
        nextSearch_ = clock_->now() + Clock::duration(kRetryUnanswered);
    } else {
        nextSearch_ = clock_->now() + Clock::duration(backoff_);
        backoff_ = std::min(backoff_ * 2, kLongestBackoff);
    }
    if (found.oddWording && oddWordings_.insert(*found.oddWording).second)
        return {std::nullopt, "the microphone button reads \"" + *found.oddWording + "\", wording not known yet"};
    if (saidNotFound_) return {};
    saidNotFound_ = true;
    std::string where;
    if (family_ == Family::browser) where = found.callPage ? ", call page " + *found.callPage : ", no call page";
    std::string buttons;
    for (const auto& miss : found.nearMisses) buttons += (buttons.empty() ? ", buttons \"" : " \"") + miss + "\"";
    return {std::nullopt, "no mute button found (" + counts + where + buttons + ")"};
}

bool CallMuteReader::walk(Walk& walk, Clock::TimePoint deadline) {
    Search& out = walk.found;
    auto& queue = walk.queue;
    while (!queue.empty()) {
        if (clock_->now() >= deadline) return false;
        auto [element, wording] = std::move(queue.front());
        queue.pop_front();
        ++out.looked;
        // Over the bus each question is a round trip to a busy application: the role and children
        // first, and the states and labels only of an element that can be the button.
        auto fields = tree_.outline(element);
        if (fields && isPressable(fields->role)) {
            auto children = std::move(fields->children);
            fields = tree_.fields(element, false);
            if (fields) fields->children = std::move(children);
        }
        if (fields) {
            if (family_ == Family::browser && fields->role == "document web") {
                if (auto address = pageAddress(element)) {
                    if (CallMuteLabels::isCallPage(*address)) {
                        wording = Family::app;
                        if (!out.callPage) out.callPage = hostOf(*address);
                    } else {
                        wording = Family::browser;
                    }
                }
            }
            if (isPressable(fields->role)) {
                const auto checked = checkedState(fields->role, fields->value);
                for (const auto& label : labelsOf(*fields)) {
                    if (auto muted = CallMuteLabels::isMuted(label, checked, wording)) {
                        out.hit = Hit{element, fields->role, fields->roleName, label, *muted, wording};
                        return true;
                    }
                    if (family_ == Family::browser && CallMuteLabels::looksLikeMeetMicButton(label))
                        out.oddWording = label;
                    if (wording == Family::app && out.nearMisses.size() < 3 && speaksOfSound(label)) {
                        auto miss = shortened(label);
                        if (std::find(out.nearMisses.begin(), out.nearMisses.end(), miss) == out.nearMisses.end())
                            out.nearMisses.push_back(std::move(miss));
                    }
                }
            }
            if (queue.size() < kQueueLimit)
                for (auto& child : fields->children) queue.emplace_back(std::move(child), wording);
        } else {
            ++out.unanswered;
        }
        if (out.looked >= kMostTaken) return true;
    }
    return true;
}

std::optional<bool> CallMuteReader::read(const Button& button) {
    // Its label as the application has it now: a remembered one may belong to a button it replaced.
    // Only the labels and the state are asked: the role is the one the search found.
    tree_.forget(button.element);
    auto fields = tree_.labels(button.element, button.roleName);
    if (!fields) return std::nullopt;
    const auto checked = checkedState(button.role, fields->value);
    for (const auto& label : labelsOf(*fields))
        if (auto muted = CallMuteLabels::isMuted(label, checked, button.family)) return muted;
    return std::nullopt;
}

std::optional<std::string> CallMuteReader::pageAddress(const Element& element) {
    auto address = tree_.pageAddress(element);
    if (address && address->empty()) return std::nullopt;
    return address;
}

}  // namespace corvane
