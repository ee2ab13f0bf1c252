#include "CorvaneApp/Shell/DropWorkParts.hpp"

#include "CorvaneApp/DropDocumentWork/DropDocumentWork.hpp"
#include "CorvaneApp/DropPictureWork/PictureConverter.hpp"
#include "CorvaneApp/DropWork/DropNames.hpp"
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
    return [workers = appDropWorkers()](const std::vector<PictureInput>& inputs, const DropChoice& choice,
                                        const std::vector<std::string>& names, const std::filesystem::path& shelf) {
        return DropWork::run(inputs, choice, names, shelf, workers);
    };
}

ShelfDropWork shelfDropWork() {
    return [run = appDropWork(), readable = DropFileTypes::readable(),
            keptPictures = DropReader::keptPictureExtensions(PictureConverter::writableTypeIdentifiers())](
               const std::vector<std::filesystem::path>& files, const DropChoice& choice,
               const std::filesystem::path& shelf, const std::set<std::string>& taken) {
        std::vector<PictureInput> inputs;
        std::vector<std::string> shown;
        for (const auto& file : files) {
            inputs.push_back(PictureInput::ofFile(file));
            shown.push_back(inputs.back().displayName());
        }
        std::optional<std::set<std::string>> keeps;
        std::string fallback;
        if (!files.empty()) {
            const DropSource first = DropReader::source(files.front().string(), readable);
            if (first.kind == DropSource::Kind::picture) {
                keeps = keptPictures;
                fallback = "jpg";
            } else if (first.kind == DropSource::Kind::video) {
                keeps = DropReader::keptVideoExtensions();
                fallback = "mp4";
            }
        }
        return run(inputs, choice, DropNames::names(shown, choice, taken, keeps, fallback), shelf);
    };
}

}  // namespace corvane
