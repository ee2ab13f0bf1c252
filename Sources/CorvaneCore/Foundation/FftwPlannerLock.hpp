#pragma once

#include <mutex>

namespace corvane {

// FFTW's planner is not thread-safe, and plans are made on several threads (the media wave on the
// main thread, the diarizer and the echo remover on their own): every plan in the program is made
// and destroyed under this one lock. Executing a plan needs no lock.
std::mutex& fftwPlannerLock();

}  // namespace corvane
