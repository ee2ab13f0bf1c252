#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CallDetection/CallMuteLabels.hpp"
#include "Foundation/Clock.hpp"
#include "Platform/Accessibility/AccessibleTree.hpp"

namespace corvane {

// Finds the call application's mute button in its accessible tree and reads whether the person is
// muted: a breadth-first search bounded in time and size, backing off after each failure, and once
// found the one button re-read at each look. A search that runs out of its time goes on at the next
// look from where it stopped: over the accessibility bus a browser's tree can take longer to walk
// than one look may, and starting over each time would never reach its lower half. Each walk and
// each reading of the held button ask the application afresh rather than what the bus library
// remembers: Chromium rebuilds parts of its tree without telling every change, and a remembered
// empty window list or a remembered label would leave the reader blind, or wrong, for good. A walk
// in which elements did not answer proves nothing and is tried again soon, without backing off
// further. Lives and is used only on the tree's thread.
class CallMuteReader {
public:
    // A busy bus leaves a read unanswered now and then, and a button being relabelled may answer
    // with no wording for a moment; only this many such reads in a row forget the button.
    static constexpr int kUnansweredReads = 4;
    using Element = AccessibleTree::Element;
    using Family = CallMuteLabels::Family;

    static constexpr std::array<std::string_view, 6> pressable = {"push button",  "check box", "menu item",
                                                                  "radio button", "combo box", "push button menu"};
    static constexpr double kDeadline = 1.5;       // s, one look's share of a search
    static constexpr int kMostTaken = 8000;        // entries of one search, over all its looks
    static constexpr size_t kQueueLimit = 16000;   // no children are queued beyond this
    static constexpr double kLongestBackoff = 15;  // s
    static constexpr double kRetryUnanswered = 1;  // s after a walk that elements did not answer

    struct Hit {
        Element element;
        std::string role;      // the reader's role, read again with it
        std::string roleName;  // the bus's, for the log
        std::string label;
        bool muted = false;
        Family family = Family::app;
    };
    struct Search {
        std::optional<Hit> hit;
        int looked = 0;
        std::optional<std::string> oddWording;
        std::optional<std::string> callPage;
        std::vector<std::string> nearMisses;
        double seconds = 0;  // spent walking, over all its looks
        int unanswered = 0;  // entries whose element gave no answer in time
    };
    struct Look {
        std::optional<bool> muted;
        std::optional<std::string> note;  // for the log, after "mute: "
        bool operator==(const Look&) const = default;
    };

    CallMuteReader(AccessibleTree& tree, Element application, Family family, std::shared_ptr<Clock> clock);

    Look look();
    double backoff() const { return backoff_; }
    // Whether the last search found no window at all under the application: its object on the bus
    // may have been replaced (a browser publishes a new one when its accessibility comes on).
    bool foundNoWindow() const { return foundNoWindow_; }
    const Element& application() const { return application_; }
    // A search failed since the last button found, or none was ever found: the person's mute in
    // this application cannot be read for now.
    bool cannotSee() const { return saidNotFound_; }

private:
    struct Button {
        Element element;
        std::string role;
        std::string roleName;  // the bus's, which tells whether the button carries a state
        Family family;
        int unanswered = 0;  // reads in a row that said nothing
    };
    // A search under way: what is left to look at, and what it found so far.
    struct Walk {
        std::deque<std::pair<Element, Family>> queue;
        Search found;
    };
    // Goes on with the walk until its deadline; true when it is over (a hit, the cap, nothing left).
    bool walk(Walk& walk, Clock::TimePoint deadline);
    // What the button says: muted or not; nullopt when it says neither or the bus gave no answer.
    std::optional<bool> read(const Button& button);
    std::optional<std::string> pageAddress(const Element& element);

    AccessibleTree& tree_;
    Element application_;
    Family family_;
    std::shared_ptr<Clock> clock_;
    std::optional<Button> button_;
    std::optional<Clock::TimePoint> nextSearch_;
    std::optional<Walk> walk_;
    double backoff_ = 1.0;
    bool foundBefore_ = false;
    bool saidNotFound_ = false;
    bool foundNoWindow_ = false;
    std::set<std::string> oddWordings_;
};

}  // namespace corvane
