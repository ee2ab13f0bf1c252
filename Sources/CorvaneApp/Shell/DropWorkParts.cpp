#include "CorvaneApp/Shell/DropWorkParts.hpp"

#include "CorvaneApp/DropDocumentWork/DropDocumentWork.hpp"
#include "CorvaneApp/Pointer/DropFileTypes.hpp"

namespace corvane {

DropWorkers appDropWorkers() {
    DropWorkers workers;
    workers.readable = DropFileTypes::readable();
    workers.document.text = &DropDocumentWork::text;
    return workers;
}

}  // namespace corvane
