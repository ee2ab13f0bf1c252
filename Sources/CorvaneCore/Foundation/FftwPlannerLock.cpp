#include "Foundation/FftwPlannerLock.hpp"

namespace corvane {

std::mutex& fftwPlannerLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace corvane
