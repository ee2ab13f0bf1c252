#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CorvaneApp/Meetings/Recordings/RecordingReader.hpp"

namespace corvane {

class DefaultsStore;
class OwnerLogs;
class SpeechEngineOnDemand;
class RecordingImporter;
class TextLanguage;

// Recordings read into calls in the running application: the importer behind the tray's "Add
// Recording…", reading with PocketSphinx into the workspace's Meetings folder, kept awake through
// logind, its lines in the meetings log.
class RecordingParts {
public:
    // `notes` gives a reader the notes controller's writing, respelling and page rules.
    RecordingParts(DefaultsStore& defaults, const OwnerLogs& logs,
                   std::function<void(RecordingReader::Services&, std::function<void(const std::string&)>)> notes = {});
    ~RecordingParts();
    RecordingParts(const RecordingParts&) = delete;
    RecordingParts& operator=(const RecordingParts&) = delete;

    RecordingImporter& importer() const { return *importer_; }

private:
    std::shared_ptr<SpeechEngineOnDemand> engine_;
    std::shared_ptr<TextLanguage> languages_;
    std::unique_ptr<RecordingImporter> importer_;
};

}  // namespace corvane
