#include <atspi/atspi.h>

#include "Platform/Accessibility/AccessibilityThread.hpp"
#include "Platform/Accessibility/AccessibleTree.hpp"

namespace corvane {

std::string readerRole(std::string_view roleName, bool opensPopup) {
    if (roleName == "push button" || roleName == "toggle button") return opensPopup ? "AXMenuButton" : "AXButton";
    if (roleName == "push button menu") return "AXMenuButton";
    if (roleName == "check box") return "AXCheckBox";
    if (roleName == "menu item" || roleName == "check menu item") return "AXMenuItem";
    if (roleName == "radio button") return "AXRadioButton";
    if (roleName == "combo box") return "AXPopUpButton";
    if (roleName == "document web") return "AXWebArea";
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
    if (failed(error) || count <= 0) return out;
    out.reserve(static_cast<size_t>(count));
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, &error);
        if (failed(error)) continue;
        if (auto held = hold(child)) out.push_back(std::move(held));
    }
    return out;
}

class AtspiAccessibleTree final : public AccessibleTree {
public:
    AtspiAccessibleTree() {
        connected_ = atspi_init() <= 1;  // 0 new, 1 already; 2 no bus
        // Every question to an application waits at most 250 ms (and as long for one starting).
        atspi_set_timeout(250, 250);
    }

    bool answers() override {
        if (!connected_) return false;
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
        AtspiAccessible* desktop = atspi_get_desktop(0);
        if (!desktop) return out;
        for (auto& application : childrenOf(desktop)) {
            // Nothing here listens for the bus's change events, so a cache would go stale.
            atspi_accessible_set_cache_mask(raw(application), ATSPI_CACHE_NONE);
            GError* error = nullptr;
            const guint pid = atspi_accessible_get_process_id(raw(application), &error);
            if (failed(error)) continue;
            out.push_back({application, static_cast<pid_t>(pid)});
        }
        g_object_unref(desktop);
        return out;
    }

    std::vector<Element> windows(const Element& application) override {
        return application ? childrenOf(raw(application)) : std::vector<Element>{};
    }

    std::optional<Fields> fields(const Element& element, bool withChildren) override {
        if (!element) return std::nullopt;
        AtspiAccessible* accessible = raw(element);
        GError* error = nullptr;
        const AtspiRole role = atspi_accessible_get_role(accessible, &error);
        if (failed(error)) return std::nullopt;
        Fields out;
        out.roleName = takeText(atspi_role_get_name(role)).value_or("");
        bool popup = false;
        bool checked = false;
        if (AtspiStateSet* states = atspi_accessible_get_state_set(accessible)) {
            popup = atspi_state_set_contains(states, ATSPI_STATE_HAS_POPUP);
            checked = atspi_state_set_contains(states, ATSPI_STATE_CHECKED);
            g_object_unref(states);
        }
        out.role = readerRole(out.roleName, popup);
        if (out.role == "AXCheckBox") out.value = checked ? 1.0 : 0.0;
        out.description = takeText(atspi_accessible_get_description(accessible, &error));
        failed(error);
        out.title = takeText(atspi_accessible_get_name(accessible, &error));
        failed(error);
        if (withChildren) out.children = childrenOf(accessible);
        return out;
    }

    std::optional<std::string> pageAddress(const Element& element) override {
        if (!element) return std::nullopt;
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

private:
    bool connected_ = false;
};

}  // namespace

std::unique_ptr<AccessibleTree> AccessibleTree::makeDefault() { return std::make_unique<AtspiAccessibleTree>(); }

}  // namespace corvane
