#pragma once

#include <mutex>

namespace corvane {

// FFTW's planner keeps global state and is not thread-safe, while executing a finished plan is.
// Every plan in the program (echo removal, telling voices apart, the media wave) is made and
// destroyed while this one mutex is held, so that these users need not link each other.
std::mutex& fftwPlannerLock();

}  // namespace corvane
