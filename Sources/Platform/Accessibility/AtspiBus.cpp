#include "Platform/Accessibility/AtspiBus.hpp"

#include <atspi/atspi.h>

namespace corvane {

GMainContext* atspiBusContext() {
    static GMainContext* context = [] {
        GMainContext* made = nullptr;
        if (atspi_init() <= 1) {  // 0 new, 1 already; 2 no bus
            made = g_main_context_new();
            atspi_set_main_context(made);
        }
        return made;
    }();
    return context;
}

void keepOnAtspiThread(AtspiAccessible* accessible) {
    GMainContext* context = atspiBusContext();
    if (!context || !accessible) return;
    AtspiApplication* application = accessible->parent.app;
    if (application && application->bus) atspi_dbus_connection_setup_with_g_main(application->bus, context);
}

void settleAtspiBus() {
    GMainContext* context = atspiBusContext();
    if (!context) return;
    // The desktop's children are the applications met so far; each was asked for a connection of
    // its own when first met, and the answer may have opened one since.
    if (AtspiAccessible* desktop = atspi_get_desktop(0)) {
        if (desktop->children)
            for (guint i = 0; i < desktop->children->len; ++i)
                keepOnAtspiThread(static_cast<AtspiAccessible*>(g_ptr_array_index(desktop->children, i)));
        g_object_unref(desktop);
    }
    for (int i = 0; i < 1000 && g_main_context_iteration(context, FALSE); ++i) {
    }
}

}  // namespace corvane
