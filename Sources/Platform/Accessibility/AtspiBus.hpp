#pragma once

#include <glib.h>

namespace corvane {

// The accessibility bus as libatspi holds it for the whole program, set up once on
// AccessibilityThread::shared(). libatspi handles the bus's incoming events (names, children and
// states that changed, which keep its remembered answers true) on one main context only; every
// reader of the bus on that thread shares this one, so that none of them moves the events away from
// another. None when there is no bus.
GMainContext* atspiBusContext();

// Handles the events that came in meanwhile; between questions, never inside a pending call, where
// a nested call of libatspi's own would never return.
void settleAtspiBus();

}  // namespace corvane
