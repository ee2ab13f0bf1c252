#pragma once

#include <functional>

#include "Island/FeedbackTick.hpp"

namespace corvane {

class DefaultsStore;
class Moments;

// The haptic patterns a tick asks for.
enum class FeedbackTickPattern { alignment, generic, levelChange };

// The ticks felt on a moment. Linux desktops offer no trackpad haptics, so the default performer
// does nothing; the listeners and the person's switch still run, so a performer added later (or
// a test's) gets every tick the rules allow.
namespace ticks {

using Perform = std::function<void(FeedbackTickPattern)>;

FeedbackTickPattern pattern(FeedbackTick tick);

// Whether this system can perform ticks: never on Linux.
bool hapticsSupported();
// Does nothing: there is nothing to perform with.
void performDefault(FeedbackTickPattern pattern);
// "feel.trackpadTicks", true when absent.
bool enabled(const DefaultsStore& defaults);

// Registers, for every moment with a tick, a listener that asks `enabled` at each tick and only
// then performs the tick's pattern. An empty performer means the default one.
void listen(Moments& moments, std::function<bool()> enabled, Perform perform = {});
// The same with the person's switch read from `defaults` at each tick.
void listen(Moments& moments, const DefaultsStore& defaults, Perform perform = {});

}  // namespace ticks

}  // namespace corvane
