#pragma once

#include <glib.h>

typedef struct _AtspiAccessible AtspiAccessible;

namespace corvane {

// The accessibility bus as libatspi holds it for the whole program, set up once on
// AccessibilityThread::shared(). libatspi handles the bus's incoming events (names, children and
// states that changed, which keep its remembered answers true) on one main context only; every
// reader of the bus on that thread shares this one, so that none of them moves the events away from
// another. None when there is no bus.
GMainContext* atspiBusContext();

// Handles the events that came in meanwhile; between questions, never inside a pending call, where
// a nested call of libatspi's own would never return. Every application's connection is brought
// onto this thread's context first (keepOnAtspiThread).
void settleAtspiBus();

// libatspi opens an application's own connection (most toolkits offer one) on the program's
// default main context, which the main thread's event loop runs: the main thread would then read
// and handle that connection's messages, in libatspi's unguarded state, while this thread asks
// through it, and both corrupt the heap. This moves the connection of `accessible`'s application
// onto this thread's context; a connection already there is left as it is. Called on
// AccessibilityThread::shared() before and after questions to an element.
void keepOnAtspiThread(AtspiAccessible* accessible);

}  // namespace corvane
