/*
 * Finds the focused element of one process over the accessibility bus and describes it as a
 * snapshot. `current` queues the work on the accessibility thread, where `probe` looks through the
 * desktop's applications for the process id, tries the quick `matchFocused` first and falls back
 * to `walkFocused`. The element found goes through `snapshotOf`, and the result returns through
 * the caller's `post`. Between questions the application's connection is moved back onto the
 * thread's context, since a question may have opened a new one.
 */
#include <atspi/atspi.h>
#include <unistd.h>

#include <memory>

#include "Platform/Accessibility/AccessibilityThread.hpp"
#include "Platform/Accessibility/AtspiBus.hpp"
#include "Platform/Accessibility/FocusProbe.hpp"

namespace corvane {
namespace {

// True when the last call succeeded. Otherwise it frees the error and nulls the variable, which
// GLib requires before the same variable is handed to another call.
bool cleared(GError*& error) {
    if (!error) return true;
    g_error_free(error);
    error = nullptr;
    return false;
}

// Gives up the one reference that libatspi hands over with a returned object.
struct Unref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
using Held = std::unique_ptr<AtspiAccessible, Unref>;

// Borrows `element`. Only focused children are followed, among the first `maximumChildren`, and
// `depth` falls by one per level, so the recursion ends at 0. A question that fails leaves its
// field at the default and the others are still asked.
FocusTarget::Snapshot snapshotOf(AtspiAccessible* element, int depth) {
    FocusTarget::Snapshot out;
    GError* error = nullptr;
    if (depth >= 1) {
        const gint count = atspi_accessible_get_child_count(element, &error);
        if (cleared(error)) {
            for (gint i = 0; i < count && i < FocusTarget::maximumChildren; ++i) {
                Held child(atspi_accessible_get_child_at_index(element, i, &error));
                // One child that fails to answer is skipped; its siblings still count.
                if (!cleared(error) || !child) continue;
                AtspiStateSet* states = atspi_accessible_get_state_set(child.get());
                const bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
                if (states) g_object_unref(states);
                if (focused) out.children.push_back(snapshotOf(child.get(), depth - 1));
            }
        }
    }
    gchar* role = atspi_accessible_get_role_name(element, &error);
    if (cleared(error) && role) out.role = role;
    g_free(role);
    if (AtspiStateSet* states = atspi_accessible_get_state_set(element)) {
        out.isEnabled = atspi_state_set_contains(states, ATSPI_STATE_SENSITIVE);
        // Written only when the state is present, so its absence leaves the field's default
        // instead of an explicit false.
        if (atspi_state_set_contains(states, ATSPI_STATE_EDITABLE)) out.declaresEditable = true;
        out.isFocused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        g_object_unref(states);
    }
    // Having the interface is what counts here; nothing is called on it.
    if (AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(element)) {
        out.valueIsSettable = true;
        g_object_unref(editable);
    }
    if (AtspiText* text = atspi_accessible_get_text_iface(element)) {
        const gint caret = atspi_text_get_caret_offset(text, &error);
        // A caret offset of -1, like an error, means there is no caret to speak of.
        out.hasSelectedTextRange = cleared(error) && caret >= 0;
        g_object_unref(text);
    }
    return out;
}

// The focused element by the collection's match on the focused state.
Held matchFocused(AtspiAccessible* application) {
    AtspiCollection* collection = atspi_accessible_get_collection_iface(application);
    // Not every toolkit offers collections; null sends `probe` on to `walkFocused`.
    if (!collection) return nullptr;
    AtspiStateSet* wanted = atspi_state_set_new(nullptr);
    atspi_state_set_add(wanted, ATSPI_STATE_FOCUSED);
    // Only the state set carries a condition; the attributes, roles and interfaces are left empty.
    AtspiMatchRule* rule =
        atspi_match_rule_new(wanted, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE, nullptr,
                             ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE, FALSE);
    GError* error = nullptr;
    GArray* found =
        atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &error);
    Held out;
    if (cleared(error) && found) {
        // Each array entry carries a reference, and `g_array_free` releases only the storage. The
        // first entry's reference passes to `out`, and any further ones are dropped here.
        if (found->len > 0) out.reset(g_array_index(found, AtspiAccessible*, 0));
        for (guint i = 1; i < found->len; ++i) g_object_unref(g_array_index(found, AtspiAccessible*, i));
    }
    if (found) g_array_free(found, TRUE);
    g_object_unref(rule);
    g_object_unref(wanted);
    g_object_unref(collection);
    return out;
}

// Down along focused children, 24 per level, to the deepest focused one within six levels.
Held walkFocused(AtspiAccessible* application) {
    // Keeps the element behind the bare pointer `current` alive while its children are asked.
    Held at;
    AtspiAccessible* current = application;
    for (int level = 0; level < FocusTarget::maximumDepth; ++level) {
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(current, &error);
        if (!cleared(error)) break;
        Held next;
        for (gint i = 0; i < count && i < FocusTarget::maximumChildren && !next; ++i) {
            Held child(atspi_accessible_get_child_at_index(current, i, &error));
            if (!cleared(error) || !child) continue;
            AtspiStateSet* states = atspi_accessible_get_state_set(child.get());
            const bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
            const bool active = states && (atspi_state_set_contains(states, ATSPI_STATE_ACTIVE) ||
                                           atspi_state_set_contains(states, ATSPI_STATE_SHOWING));
            if (states) g_object_unref(states);
            // Windows and containers on the way down often lack the focused state themselves, so
            // an active or showing child is followed too. The first such child in index order is
            // taken, and the walk does not come back to try its siblings.
            if (focused || active) next = std::move(child);
        }
        if (!next) break;
        keepOnAtspiThread(next.get());
        AtspiStateSet* states = atspi_accessible_get_state_set(next.get());
        const bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        if (states) g_object_unref(states);
        // Taken before the move, which empties `next`; the move then releases the previous level,
        // no longer needed.
        current = next.get();
        at = std::move(next);
        if (focused) return at;
    }
    // The walk ran out of levels or children without meeting the focused state; an element that is
    // merely showing is not reported as focused.
    return nullptr;
}

// `Unknown` stands unless the process's application is found and answers: no bus, no desktop or no
// matching process id all end there.
dictationRoute::Probe probe(int32_t pid) {
    using namespace dictationRoute;
    if (!atspiBusContext()) return {Unknown{}};
    settleAtspiBus();
    // The timeout belongs to libatspi as a whole, not to this probe, so it is set again before
    // returning.
    atspi_set_timeout(FocusProbe::timeoutMs, FocusProbe::timeoutMs);
    Probe result{Unknown{}};
    if (Held desktop{atspi_get_desktop(0)}) {
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(desktop.get(), &error);
        // On the first pass this check catches a failed child count; later the error has already
        // been cleared inside the loop.
        for (gint i = 0; cleared(error) && i < count; ++i) {
            Held application(atspi_accessible_get_child_at_index(desktop.get(), i, &error));
            if (!cleared(error) || !application) continue;
            const guint owner = atspi_accessible_get_process_id(application.get(), &error);
            // Comes before the test of the process id, so the connections of applications that are
            // passed over are moved as well.
            keepOnAtspiThread(application.get());
            if (!cleared(error) || static_cast<int32_t>(owner) != pid) continue;
            Held focused = matchFocused(application.get());
            keepOnAtspiThread(application.get());
            if (!focused) focused = walkFocused(application.get());
            keepOnAtspiThread(application.get());
            if (focused) {
                result = {Focused{snapshotOf(focused.get(), FocusTarget::maximumDepth)}};
            } else {
                // Finding no focus may also mean that the application does not answer. Its role
                // name settles it: with a reply the result is `NothingFocused`, without one it
                // stays `Unknown`.
                gchar* role = atspi_accessible_get_role_name(application.get(), &error);
                if (cleared(error) && role) result = {NothingFocused{}};
                g_free(role);
            }
            break;
        }
    }
    // The element tree's own wait.
    atspi_set_timeout(250, 250);
    return result;
}

class AtspiFocusProbe final : public FocusProbe {
public:
    explicit AtspiFocusProbe(Post post) : post_(std::move(post)) {}

    void current(std::optional<int32_t> front, std::function<void(dictationRoute::Probe)> done) override {
        // Here `done` runs at once, on the calling thread and before `current` returns, not
        // through `post`.
        if (!front || *front == static_cast<int32_t>(getpid())) {
            done({dictationRoute::Unknown{}});
            return;
        }
        const int32_t pid = *front;
        // The queued work holds copies and not `this`, so the probe may be destroyed while a
        // question is still waiting.
        Post post = post_;
        AccessibilityThread::shared().post([pid, post, done = std::move(done)] {
            auto result = probe(pid);
            // `done` is only carried through the accessibility thread, never called on it.
            post([done, result] { done(result); });
        });
    }

private:
    Post post_;
};

}  // namespace

std::unique_ptr<FocusProbe> FocusProbe::makeDefault(Post post) {
    return std::make_unique<AtspiFocusProbe>(std::move(post));
}

}  // namespace corvane
