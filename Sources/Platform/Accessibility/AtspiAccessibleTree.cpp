#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <cstdint>

#include "Platform/Accessibility/AccessibilityThread.hpp"
#include "Platform/Accessibility/AccessibleTree.hpp"
#include "Platform/Accessibility/AtspiBus.hpp"

namespace corvane {

std::string readerRole(std::string_view roleName, bool opensPopup) {
    if (roleName == "push button" || roleName == "toggle button")
        return opensPopup ? "push button menu" : "push button";
    if (roleName == "check menu item") return "menu item";
    return std::string(roleName);
}

namespace {

// Frees a GError and says whether there was one.
bool failed(GError*& error) {
    if (!error) return false;
    g_error_free(error);
    error = nullptr;
    return true;
}

std::optional<std::string> takeText(gchar* text) {
    if (!text) return std::nullopt;
    std::string out(text);
    g_free(text);
    return out;
}

AtspiAccessible* raw(const AccessibleTree::Element& element) { return static_cast<AtspiAccessible*>(element.get()); }

AccessibleTree::Element hold(AtspiAccessible* accessible) {
    if (!accessible) return {};
    return AccessibleTree::Element(accessible, [](void* object) {
        auto& thread = AccessibilityThread::shared();
        if (thread.isCurrent())
            g_object_unref(object);
        else
            thread.post([object] { g_object_unref(object); });
    });
}

std::vector<AccessibleTree::Element> childrenOf(AtspiAccessible* accessible) {
    std::vector<AccessibleTree::Element> out;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(accessible, &error);
    keepOnAtspiThread(accessible);
    if (failed(error) || count <= 0) return out;
    out.reserve(static_cast<size_t>(count));
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, &error);
        if (failed(error)) continue;
        if (auto held = hold(child)) out.push_back(std::move(held));
    }
    return out;
}

// The element's role by its AT-SPI name ("push button"); none when the element cannot be asked.
std::optional<std::string> roleNameOf(AtspiAccessible* accessible) {
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    if (failed(error)) return std::nullopt;
    return takeText(atspi_role_get_name(role)).value_or("");
}

// A question to the element's application, sent over the bus directly and not waited for: the
// answer to wait for with answerTo(), or null. libatspi's own calls may be made from inside its
// dispatch of an incoming event, where a nested call never returns; a blocking wait of libdbus
// dispatches nothing meanwhile. Two questions sent before either answer is read cost the thread
// one wait for both, where one after the other costs a wait each.
DBusPendingCall* ask(AtspiAccessible* accessible, const char* interface, const char* method,
                     const char* argument = nullptr) {
    AtspiObject* object = &accessible->parent;
    if (!object->app || !object->app->bus || !object->app->bus_name || !object->path) return nullptr;
    DBusMessage* message = dbus_message_new_method_call(object->app->bus_name, object->path, interface, method);
    if (!message) return nullptr;
    if (argument && !dbus_message_append_args(message, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID)) {
        dbus_message_unref(message);
        return nullptr;
    }
    DBusPendingCall* pending = nullptr;
    if (!dbus_connection_send_with_reply(object->app->bus, message, &pending, 250)) pending = nullptr;
    dbus_message_unref(message);
    return pending;
}

// The answer to a question asked, once it came (or the 250 ms ran out): null for none or an error;
// `unanswered`, when given, tells the two apart.
DBusMessage* answerTo(DBusPendingCall* pending, bool* unanswered = nullptr) {
    if (unanswered) *unanswered = true;
    if (!pending) return nullptr;
    dbus_pending_call_block(pending);
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    dbus_pending_call_unref(pending);
    if (reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR) {
        if (unanswered) *unanswered = dbus_message_is_error(reply, DBUS_ERROR_NO_REPLY);
        dbus_message_unref(reply);
        return nullptr;
    }
    if (unanswered) *unanswered = reply == nullptr;
    return reply;
}

DBusPendingCall* askStates(AtspiAccessible* accessible) {
    return ask(accessible, "org.a11y.atspi.Accessible", "GetState");
}

// The states in an answer to askStates(), as a bit set; the answer is let go.
std::optional<uint64_t> statesIn(DBusMessage* reply) {
    if (!reply) return std::nullopt;
    std::optional<uint64_t> states;
    DBusMessageIter iter;
    DBusMessageIter array;
    if (dbus_message_iter_init(reply, &iter) && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_ARRAY &&
        dbus_message_iter_get_element_type(&iter) == DBUS_TYPE_UINT32) {
        dbus_message_iter_recurse(&iter, &array);
        uint64_t bits = 0;
        for (int word = 0; word < 2 && dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_UINT32; ++word) {
            dbus_uint32_t value = 0;
            dbus_message_iter_get_basic(&array, &value);
            bits |= static_cast<uint64_t>(value) << (32 * word);
            dbus_message_iter_next(&array);
        }
        states = bits;
    }
    dbus_message_unref(reply);
    return states;
}

// The element's states as a bit set, asked afresh over the bus directly (libatspi's own state sets
// ask again at every test).
std::optional<uint64_t> statesOf(AtspiAccessible* accessible) { return statesIn(answerTo(askStates(accessible))); }

// The element's name and description in an answer to the properties' GetAll; whether the answer
// was one. The answer is let go.
bool labelsIn(DBusMessage* reply, AccessibleTree::Fields& out) {
    if (!reply) return false;
    DBusMessageIter iter;
    DBusMessageIter entries;
    const bool dictionary = dbus_message_iter_init(reply, &iter) &&
                            dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_ARRAY &&
                            dbus_message_iter_get_element_type(&iter) == DBUS_TYPE_DICT_ENTRY;
    if (dictionary) {
        dbus_message_iter_recurse(&iter, &entries);
        for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
            DBusMessageIter entry;
            DBusMessageIter value;
            dbus_message_iter_recurse(&entries, &entry);
            if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
            const char* key = nullptr;
            dbus_message_iter_get_basic(&entry, &key);
            if (!dbus_message_iter_next(&entry) || dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
                continue;
            dbus_message_iter_recurse(&entry, &value);
            if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_STRING) continue;
            const char* text = nullptr;
            dbus_message_iter_get_basic(&value, &text);
            const std::string_view name(key ? key : "");
            if (name == "Name") out.title = std::string(text ? text : "");
            if (name == "Description") out.description = std::string(text ? text : "");
        }
    }
    dbus_message_unref(reply);
    return dictionary;
}

bool holds(std::optional<uint64_t> states, AtspiStateType state) {
    return states && (*states & (uint64_t{1} << state)) != 0;
}

class AtspiAccessibleTree final : public AccessibleTree {
public:
    AtspiAccessibleTree() { connected_ = atspiBusContext() != nullptr; }

    void settle() {
        settleAtspiBus();
        // Every question to an application waits at most 250 ms (and as long for one starting);
        // set each time, since the thread's other readers of the bus keep timeouts of their own.
        atspi_set_timeout(250, 250);
    }

    bool answers() override {
        if (!connected_) return false;
        settle();
        AtspiAccessible* desktop = atspi_get_desktop(0);
        if (!desktop) return false;
        GError* error = nullptr;
        atspi_accessible_get_child_count(desktop, &error);
        g_object_unref(desktop);
        return !failed(error);
    }

    std::vector<Application> applications() override {
        std::vector<Application> out;
        if (!connected_) return out;
        settle();
        AtspiAccessible* desktop = atspi_get_desktop(0);
        if (!desktop) return out;
        for (auto& application : childrenOf(desktop)) {
            GError* error = nullptr;
            const guint pid = atspi_accessible_get_process_id(raw(application), &error);
            if (failed(error)) continue;
            out.push_back({application, static_cast<pid_t>(pid)});
        }
        g_object_unref(desktop);
        return out;
    }

    std::vector<Element> windows(const Element& application) override {
        settle();
        return application ? childrenOf(raw(application)) : std::vector<Element>{};
    }

    std::optional<Fields> fields(const Element& element, bool withChildren) override {
        if (!element) return std::nullopt;
        settle();
        AtspiAccessible* accessible = raw(element);
        keepOnAtspiThread(accessible);
        auto roleName = roleNameOf(accessible);
        keepOnAtspiThread(accessible);
        if (!roleName) return std::nullopt;
        Fields out;
        out.roleName = std::move(*roleName);
        const auto states = statesOf(accessible);
        out.role = readerRole(out.roleName, holds(states, ATSPI_STATE_HAS_POPUP));
        // A toggle button is read as a push button, but keeps its state: Qt's checkable tool
        // buttons and GTK's toggles tell "checked" or "pressed".
        const bool toggle = out.roleName == "toggle button";
        if ((out.role == "check box" || toggle) && states)
            out.value =
                holds(states, ATSPI_STATE_CHECKED) || (toggle && holds(states, ATSPI_STATE_PRESSED)) ? 1.0 : 0.0;
        GError* error = nullptr;
        out.description = takeText(atspi_accessible_get_description(accessible, &error));
        failed(error);
        out.title = takeText(atspi_accessible_get_name(accessible, &error));
        failed(error);
        keepOnAtspiThread(accessible);
        if (withChildren) out.children = childrenOf(accessible);
        return out;
    }

    // Both questions go out before either answer is read: one wait of the thread, where the whole
    // fields ask four questions one after the other.
    std::optional<Fields> labels(const Element& element, std::string_view roleName) override {
        if (!element) return std::nullopt;
        settle();
        AtspiAccessible* accessible = raw(element);
        keepOnAtspiThread(accessible);
        const bool toggle = roleName == "toggle button";
        const bool stated = toggle || roleName == "check box";
        DBusPendingCall* labelsAsked =
            ask(accessible, "org.freedesktop.DBus.Properties", "GetAll", "org.a11y.atspi.Accessible");
        DBusPendingCall* statesAsked = stated ? askStates(accessible) : nullptr;
        Fields out;
        bool unanswered = false;
        const bool labelled = labelsIn(answerTo(labelsAsked, &unanswered), out);
        const auto states = stated ? statesIn(answerTo(statesAsked)) : std::nullopt;
        keepOnAtspiThread(accessible);
        if (!labelled && unanswered) return std::nullopt;
        // An application that refuses GetAll is asked the way the walk asks.
        if (!labelled) return fields(element, false);
        out.roleName = std::string(roleName);
        out.role = readerRole(roleName, holds(states, ATSPI_STATE_HAS_POPUP));
        if (stated && states)
            out.value =
                holds(states, ATSPI_STATE_CHECKED) || (toggle && holds(states, ATSPI_STATE_PRESSED)) ? 1.0 : 0.0;
        return out;
    }

    std::optional<Fields> outline(const Element& element) override {
        if (!element) return std::nullopt;
        settle();
        AtspiAccessible* accessible = raw(element);
        keepOnAtspiThread(accessible);
        auto roleName = roleNameOf(accessible);
        keepOnAtspiThread(accessible);
        if (!roleName) return std::nullopt;
        Fields out;
        out.roleName = std::move(*roleName);
        out.role = readerRole(out.roleName, false);
        out.children = childrenOf(accessible);
        return out;
    }

    std::optional<std::string> pageAddress(const Element& element) override {
        if (!element) return std::nullopt;
        keepOnAtspiThread(raw(element));
        AtspiDocument* document = atspi_accessible_get_document_iface(raw(element));
        if (!document) return std::nullopt;
        std::optional<std::string> address;
        for (std::string name : {"DocURL", "URI"}) {
            GError* error = nullptr;
            auto value = takeText(atspi_document_get_document_attribute_value(document, name.data(), &error));
            if (!failed(error) && value && !value->empty()) {
                address = std::move(value);
                break;
            }
        }
        g_object_unref(document);
        return address;
    }

    void forget(const Element& element) override {
        if (element) atspi_accessible_clear_cache(raw(element));
    }

private:
    bool connected_ = false;
};

}  // namespace

std::unique_ptr<AccessibleTree> AccessibleTree::makeDefault() { return std::make_unique<AtspiAccessibleTree>(); }

}  // namespace corvane
