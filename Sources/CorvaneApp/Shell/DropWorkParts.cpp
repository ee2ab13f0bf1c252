#include "CorvaneApp/Shell/DropWorkParts.hpp"

#include <memory>
#include <mutex>
#include <optional>

#include "CorvaneApp/DropWork/Documents/DropDocumentWork.hpp"
#include "CorvaneApp/DropWork/DropNames.hpp"
#include "CorvaneApp/DropWork/DropWork.hpp"
#include "CorvaneApp/DropWork/ModuleLoader/DropWorkModule.hpp"
#include "CorvaneApp/DropWork/Zip/DropBundleWork.hpp"

namespace corvane {

namespace {

// A value made the first time it is asked for, once, on whichever thread asks: the drop work's
// knowledge of which pictures and media this machine reads loads every image plugin and walks the
// media library's formats, which start-up has no need of; the first job, on the pool, learns it.
template <class T>
class MadeOnFirstUse {
public:
    explicit MadeOnFirstUse(std::function<T()> make) : make_(std::move(make)) {}
    const T& get() {
        std::call_once(once_, [this] { value_.emplace(make_()); });
        return *value_;
    }

private:
    std::function<T()> make_;
    std::once_flag once_;
    std::optional<T> value_;
};

}  // namespace

DropWorkers appDropWorkers() {
    DropWorkers workers;
    workers.readable = DropWorkModule::readable();
    workers.document.text = &DropDocumentWork::text;
    workers.document.rtf = &DropDocumentWork::rtf;
    workers.document.pdfData = &DropDocumentWork::pdfData;
    workers.bundle.zip = &DropBundleWork::zip;
    // Last, once the document entries are in: the module's PDF joining turns documents into pages
    // through them. Without the module the rest stays empty and fails its inputs as unreadable.
    DropWorkModule::addWorkers(workers);
    return workers;
}

DropWorkRun appDropWork() {
    auto workers = std::make_shared<MadeOnFirstUse<DropWorkers>>(&appDropWorkers);
    return [workers](const std::vector<PictureInput>& inputs, const DropChoice& choice,
                     const std::vector<std::string>& names, const std::filesystem::path& shelf) {
        return DropWork::run(inputs, choice, names, shelf, workers->get());
    };
}

ShelfDropWork shelfDropWork() {
    struct Known {
        DropReader::Readable readable;
        std::set<std::string> keptPictures;
    };
    auto known = std::make_shared<MadeOnFirstUse<Known>>([] {
        return Known{DropWorkModule::readable(),
                     DropReader::keptPictureExtensions(DropWorkModule::writablePictureTypes())};
    });
    return [run = appDropWork(), known](const std::vector<PictureInput>& inputs, const DropChoice& choice,
                                        const std::filesystem::path& shelf, const std::set<std::string>& taken) {
        const DropReader::Readable& readable = known->get().readable;
        const std::set<std::string>& keptPictures = known->get().keptPictures;
        std::vector<std::string> shown;
        for (const auto& input : inputs) shown.push_back(input.displayName());
        std::optional<std::set<std::string>> keeps;
        std::string fallback;
        if (!inputs.empty()) {
            const PictureInput& first = inputs.front();
            const DropSource source =
                first.file ? DropReader::source(first.file->string(), readable) : DropSource::pictureOf(std::nullopt);
            if (source.kind == DropSource::Kind::picture) {
                keeps = keptPictures;
                fallback = "jpg";
            } else if (source.kind == DropSource::Kind::video) {
                keeps = DropReader::keptVideoExtensions();
                fallback = "mp4";
            }
        }
        return run(inputs, choice, DropNames::names(shown, choice, taken, keeps, fallback), shelf);
    };
}

ShelfPictureConversion shelfPictureConversion() {
    return [](const std::vector<PictureInput>& inputs, const PictureTarget& target, const std::filesystem::path& shelf,
              const std::set<std::string>& taken) {
        std::vector<std::string> shown;
        for (const auto& input : inputs) shown.push_back(input.displayName());
        return DropWorkModule::convertPictures(inputs, target, PictureCopyNames::names(shown, target, taken), shelf);
    };
}

}  // namespace corvane
