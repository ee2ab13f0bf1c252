#include "CorvaneApp/Shell/DropWorkParts.hpp"

#include "CorvaneApp/DropDocumentWork/DropDocumentWork.hpp"
#include "CorvaneApp/DropWork/DropWork.hpp"
#include "CorvaneApp/Pointer/DropFileTypes.hpp"

namespace corvane {

DropWorkers appDropWorkers() {
    DropWorkers workers;
    workers.readable = DropFileTypes::readable();
    workers.document.text = &DropDocumentWork::text;
    return workers;
}

DropWorkRun appDropWork() {
    return [workers = appDropWorkers()](const std::vector<DropWorkInput>& inputs, const DropChoice& choice,
                                        const std::vector<std::string>& names, const std::filesystem::path& shelf) {
        return DropWork::run(inputs, choice, names, shelf, workers);
    };
}

}  // namespace corvane
