/*
 * Stops a job at its next check once its thread's time is up or all jobs have been abandoned;
 * budgets nest through a thread-local pointer to the innermost one.
 */
#include "CorvaneApp/DropWork/DropWorkBudget.hpp"

#include <atomic>

#include "CorvaneApp/DropWork/DropWorkFailure.hpp"

namespace corvane::DropWork {

namespace {
std::atomic<bool> everyJobAbandoned{false};
thread_local const JobBudget* currentBudget = nullptr;
}  // namespace

void abandonAll() { everyJobAbandoned.store(true, std::memory_order_relaxed); }
bool abandoned() { return everyJobAbandoned.load(std::memory_order_relaxed); }

// The clock is set first because the deadline reads it, and the enclosing budget is saved before
// this one takes its place.
JobBudget::JobBudget(std::chrono::steady_clock::duration length, JobClock clock)
    : clock_(clock ? std::move(clock) : JobClock(&std::chrono::steady_clock::now)),
      deadline_(clock_() + length),
      outer_(currentBudget) {
    currentBudget = this;
}

JobBudget::~JobBudget() { currentBudget = outer_; }

// Each budget asks its own clock, so an enclosing one ends the job by its own deadline.
bool JobBudget::exhausted() const { return clock_() >= deadline_ || (outer_ && outer_->exhausted()); }

bool jobMustStop() { return abandoned() || (currentBudget && currentBudget->exhausted()); }

void checkJob() {
    if (jobMustStop()) throw Failure(Failure::Case::unreadable);
}

// With the default limit, 500 pages pass and 501 throw.
void checkPageCount(long long pages, int most) {
    if (pages > most) throw Failure(Failure::Case::unreadable);
}

}  // namespace corvane::DropWork
