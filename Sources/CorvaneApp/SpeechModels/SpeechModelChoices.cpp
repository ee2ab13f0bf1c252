/*
 * Keeps the view of the Whisper models in step with three sources: the download's state, the
 * stored keys and what is on disk. Each request changes a key or the download and then has the
 * disk read again on a background pool; the result comes back through setDisk(), which signals
 * when it differs. Which model is in use is not stored but worked out by inUseOn() from the keys
 * and the last reading.
 */
#include "CorvaneApp/SpeechModels/SpeechModelChoices.hpp"

#include <algorithm>

#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/SpeechModels/SpeechModelFolder.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "SpeechModels/SpeechModelCatalog.hpp"
#include "SpeechModels/SpeechModelInstall.hpp"

namespace corvane {

const SpeechModelChoices::Installed* SpeechModelChoices::View::installedModel(const std::string& repository) const {
    for (const auto& model : installed)
        if (model.repository == repository) return &model;
    return nullptr;
}

LiveSpeechModelChoices::LiveSpeechModelChoices(SpeechModelDownload& download, DefaultsStore& defaults, QObject* parent)
    : QObject(parent), download_(download), defaults_(defaults) {
    connect(&download_, &SpeechModelDownload::stateChanged, this, [this] {
        emit changed();
        // A download that has stopped, for whatever reason, may have changed the folders.
        if (!download_.state().isBusy()) refresh();
    });
    connect(&download_, &SpeechModelDownload::installed, this, [this](const QString& repository) {
        // The first model the person fetched is the one they want; a later one is offered, since
        // the one in use may be what they picked.
        const std::string fetched = repository.toStdString();
        Disk before = disk_;
        // A reading may already have found the new model. It is taken out to learn what was in use
        // without it: if the default model is the first one fetched, inUseOn() would otherwise
        // name it as already in use.
        std::erase_if(before.installed, [&](const Installed& model) { return model.repository == fetched; });
        switch (SpeechModelCatalog::afterInstall(inUseOn(before), fetched)) {
            case SpeechModelCatalog::AfterInstall::use:
                defaults_.set(SpeechModelCatalog::kModelKey, fetched);
                offered_.reset();
                break;
            case SpeechModelCatalog::AfterInstall::ask:
                // view() shows the offer once a reading has found the model on disk, which the
                // refresh below brings about.
                offered_ = fetched;
                break;
            case SpeechModelCatalog::AfterInstall::nothing:
                break;
        }
        emit changed();
        refresh();
    });
    refresh();
}

void LiveSpeechModelChoices::refresh() {
    std::vector<std::string> repositories;
    for (const auto& offer : SpeechModelCatalog::offers()) repositories.push_back(offer.repository);
    // A chosen model outside the catalogue is looked for too, or it would not count as installed.
    // The name is checked because a folder is derived from it.
    if (auto chosen = defaults_.string(SpeechModelCatalog::kModelKey);
        chosen && SpeechModelCatalog::offer(*chosen) == std::nullopt && SpeechModelCatalog::isRepositoryName(*chosen))
        repositories.push_back(*chosen);
    auto folder = defaults_.string(SpeechModelCatalog::kFolderKey);
    // If readings 1 and 2 are under way and 2 comes back first, it is kept; 1 no longer equals
    // `reads_` and is dropped, so older findings cannot overwrite newer ones.
    const uint64_t read = ++reads_;
    BlockingWork::run(
        this,
        [state = download_.stateFolder(), repositories, folder] {
            // Runs off the main thread, so it works on copies of the settings and touches no
            // member.
            Disk disk;
            for (const auto& repository : repositories) {
                auto target = SpeechModelCatalog::installedFolder(state, repository);
                if (!target || !SpeechModelInstall::isWhole(*target)) continue;
                disk.installed.push_back(
                    {repository, SpeechModelInstall::sizeOnDisk(*target), SpeechModelInstall::languageCount(*target)});
            }
            // checkModelFolder() returns a failure or nothing, so nothing means whole. With no
            // folder stored this stays false.
            disk.folderWhole = folder && !checkModelFolder(*folder);
            return disk;
        },
        [this, read](Disk disk) {
            if (read == reads_) setDisk(std::move(disk));
        });
}

void LiveSpeechModelChoices::setDisk(Disk disk) {
    // Compared before the move empties `disk`; an unchanged reading sends no signal.
    bool same = disk.folderWhole == disk_.folderWhole && disk.installed == disk_.installed;
    disk_ = std::move(disk);
    if (!same) emit changed();
}

SpeechModelChoices::View LiveSpeechModelChoices::view() const {
    View view;
    view.installed = disk_.installed;
    view.chosenModel = defaults_.string(SpeechModelCatalog::kModelKey).value_or("");
    view.chosenFolder = defaults_.string(SpeechModelCatalog::kFolderKey);
    view.folderSentence = folderSentence_;
    view.download = download_.state();
    view.inUse = inUseOn(disk_);
    // The offer is hidden while its model is not on disk and once it is the one in use, without
    // being forgotten.
    if (offered_ && view.installedModel(*offered_) && *offered_ != view.inUse) view.offered = offered_;
    return view;
}

std::string LiveSpeechModelChoices::inUseOn(const Disk& disk) const {
    auto chosenModel = defaults_.string(SpeechModelCatalog::kModelKey).value_or("");
    auto chosenFolder = defaults_.string(SpeechModelCatalog::kFolderKey);
    auto installed = [&](const std::string& repository) {
        return std::any_of(disk.installed.begin(), disk.installed.end(),
                           [&](const Installed& model) { return model.repository == repository; });
    };
    // The first match wins. With a stored folder that is no longer whole, a chosen model that was
    // removed and the default installed, the result is the default.
    if (chosenFolder && disk.folderWhole) return *chosenFolder;
    if (!chosenModel.empty() && installed(chosenModel)) return chosenModel;
    if (installed(SpeechModelCatalog::kDefaultModel)) return SpeechModelCatalog::kDefaultModel;
    return {};
}

void LiveSpeechModelChoices::download(const std::string& repository) { download_.start(repository); }

void LiveSpeechModelChoices::cancel() { download_.cancel(); }

void LiveSpeechModelChoices::remove(const std::string& repository) {
    if (offered_ == repository) offered_.reset();
    download_.remove(repository, [this, repository](std::optional<SpeechModelFailure> failure) {
        // The key is forgotten only after a successful removal, and is compared again then, since
        // the person may have chosen another model meanwhile.
        if (!failure && defaults_.string(SpeechModelCatalog::kModelKey) == repository)
            defaults_.remove(SpeechModelCatalog::kModelKey);
        refresh();
    });
}

void LiveSpeechModelChoices::use(const std::string& repository) {
    // A malformed name is ignored without a message. A well-formed one is stored even if not
    // installed, and inUseOn() passes over it until it is.
    if (!SpeechModelCatalog::isRepositoryName(repository)) return;
    defaults_.set(SpeechModelCatalog::kModelKey, repository);
    // An installed model chosen by name is what the person wants now, not the folder.
    defaults_.remove(SpeechModelCatalog::kFolderKey);
    folderSentence_.reset();
    offered_.reset();
    emit changed();
    refresh();
}

void LiveSpeechModelChoices::keepInUse() {
    if (!offered_) return;
    offered_.reset();
    emit changed();
}

void LiveSpeechModelChoices::useFolder(const std::filesystem::path& folder) {
    BlockingWork::run(
        this, [folder] { return checkModelFolder(folder); },
        [this, folder](std::optional<SpeechModelFailure> failure) {
            if (failure) {
                // A refused folder is not stored, so the folder chosen earlier, if there was one,
                // stays in force beside the sentence.
                folderSentence_ = SpeechModelInstall::sentence(failure->problem);
            } else {
                folderSentence_.reset();
                defaults_.set(SpeechModelCatalog::kFolderKey, folder.string());
            }
            emit changed();
            refresh();
        });
}

void LiveSpeechModelChoices::stopUsingFolder() {
    defaults_.remove(SpeechModelCatalog::kFolderKey);
    folderSentence_.reset();
    emit changed();
    refresh();
}

void LiveSpeechModelChoices::follow(QObject* context, std::function<void()> changed) {
    // Tied to `context`, so Qt drops the connection when that object is destroyed. The parameter
    // hides the signal's name, hence the qualified one; an empty function is tolerated.
    connect(this, &LiveSpeechModelChoices::changed, context, [changed] {
        if (changed) changed();
    });
}

}  // namespace corvane

#include "moc_SpeechModelChoices.cpp"
