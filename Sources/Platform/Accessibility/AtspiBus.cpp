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

void settleAtspiBus() {
    GMainContext* context = atspiBusContext();
    if (!context) return;
    for (int i = 0; i < 1000 && g_main_context_iteration(context, FALSE); ++i) {
    }
}

}  // namespace corvane
