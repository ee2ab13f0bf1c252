#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The controls of the desktop's applications as the accessibility bus publishes them, read one
// question at a time with a short timeout on each. Used only on AccessibilityThread::shared(),
// where it is made.
class AccessibleTree {
public:
    // An element, opaque; the last copy lets go of it on the accessibility thread.
    using Element = std::shared_ptr<void>;
    struct Application {
        Element element;
        pid_t pid = 0;
    };
    // What the mute reader reads of one element.
    struct Fields {
        std::string role;      // readerRole() of the element
        std::string roleName;  // the bus's own role name, "push button"
        std::optional<std::string> description;
        std::optional<std::string> title;  // the accessible name
        std::optional<double> value;       // a check box or toggle button: 1 checked, 0 not; else none
        std::vector<Element> children;
    };

    AccessibleTree() = default;
    virtual ~AccessibleTree() = default;
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    // The accessibility bus answers: the reader is allowed to see anything at all.
    virtual bool answers() = 0;
    virtual std::vector<Application> applications() = 0;
    // An application's top-level windows.
    virtual std::vector<Element> windows(const Element& application) = 0;
    // None when the element does not answer (gone, or slower than the timeout); the children only
    // when asked for.
    virtual std::optional<Fields> fields(const Element& element, bool withChildren) = 0;
    // The element's role and children alone, without its states and labels: what a walk needs of
    // the many elements that cannot be the control it looks for, at a fraction of the questions.
    // The role is readerRole() without the popup state. By default the whole fields.
    virtual std::optional<Fields> outline(const Element& element) { return fields(element, true); }
    // A control found before, read again: its labels, and its state where its role (the bus's name,
    // as read then) carries one; none when it does not answer. The role is not asked again, so it
    // takes fewer questions than the whole fields. By default the whole fields.
    virtual std::optional<Fields> labels(const Element& element, std::string_view roleName) {
        (void)roleName;
        return fields(element, false);
    }
    // A web document's address ("DocURL", else "URI"); none for anything else.
    virtual std::optional<std::string> pageAddress(const Element& element) = 0;
    // Lets go of what is remembered of the element and of everything under it (roles, names,
    // children), so that the next questions are answered by its application itself. An application
    // that rebuilds part of its tree without telling every change (Chromium does) otherwise leaves
    // children that are gone, or none at all, remembered for good.
    virtual void forget(const Element& element) = 0;

    // On libatspi, every call bounded by 250 ms. Make it on AccessibilityThread::shared().
    static std::unique_ptr<AccessibleTree> makeDefault();
};

// The role the reader goes by, in AT-SPI's own names: a push or toggle button is a "push button",
// or a "push button menu" when it opens a popup; a check menu item is a "menu item"; every other
// role ("check box", "radio button", "combo box", "document web" …) keeps the bus's name.
std::string readerRole(std::string_view roleName, bool opensPopup);

}  // namespace corvane
