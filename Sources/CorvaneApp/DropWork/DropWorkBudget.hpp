#pragma once

#include <chrono>
#include <functional>

// How much one drop-box job may take. A job runs on one pool thread, so the runner gives that
// thread a budget for the job and the workers ask it between pages, frames and other steps; an
// exhausted or abandoned budget ends the job as unreadable. Quitting abandons every job, so the
// pool that the application waits for at its end empties at once.
namespace corvane::DropWork {

// Pages one job reads at most, and how long it may run, where a worker sets no limit of its own.
inline constexpr int kMostPages = 500;
inline constexpr std::chrono::seconds kLongestJob{60};

using JobClock = std::function<std::chrono::steady_clock::time_point()>;

// Ends every job now running and every job started later: the application is quitting.
void abandonAll();
bool abandoned();

// Installed by the runner on the job's thread for the job's length; a budget inside another ends
// at whichever deadline comes first. Without one on the thread (a worker called on its own) only abandoning counts.
class JobBudget {
public:
    explicit JobBudget(std::chrono::steady_clock::duration length = kLongestJob, JobClock clock = {});
    ~JobBudget();
    JobBudget(const JobBudget&) = delete;
    JobBudget& operator=(const JobBudget&) = delete;

    bool exhausted() const;

private:
    JobClock clock_;
    std::chrono::steady_clock::time_point deadline_;
    const JobBudget* outer_;
};

// Whether the job on this thread must stop: abandoned, or past its deadline.
bool jobMustStop();
// Throws the unreadable failure when the job on this thread must stop.
void checkJob();
// Throws the unreadable failure when `pages` is more than a job may read.
void checkPageCount(long long pages, int most = kMostPages);

}  // namespace corvane::DropWork
