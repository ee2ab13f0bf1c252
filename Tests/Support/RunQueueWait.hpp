#pragma once

#include <sys/types.h>

#include <chrono>

namespace corvane::test {

// How long the calling thread has waited, since it began, for a processor while it was ready to
// run: the time a busy machine kept it from running (Linux's schedstat of the thread). A test that
// bounds how long a thread stands still takes this out of the time it measured, so that what it
// bounds is the thread's own work and its own waits, not the machine's other programs. Zero where
// the kernel keeps no such count.
std::chrono::nanoseconds runQueueWait();

// The same count for the main thread of another process (a program the test launched).
std::chrono::nanoseconds runQueueWait(pid_t process);

}  // namespace corvane::test
