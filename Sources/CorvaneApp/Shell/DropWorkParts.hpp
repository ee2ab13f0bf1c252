#pragma once

#include "CorvaneApp/DropWork/DropWorkers.hpp"

namespace corvane {

// The drop box's table of workers as this build has them: the drop reader's knowledge of this
// machine and the text of plain-text documents. Entries left empty fail their inputs as unreadable.
DropWorkers appDropWorkers();

}  // namespace corvane
