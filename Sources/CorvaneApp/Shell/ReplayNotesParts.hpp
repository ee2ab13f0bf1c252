#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CorvaneApp/Meetings/Recordings/RecordingReader.hpp"

class QNetworkAccessManager;

namespace corvane {

class DefaultsStore;
class LocalModelServer;
class LocalNotesWriter;
class NotesWriterLine;
class TextLanguage;

// The notes writer of a recording read from the command line: the local model at the address set
// on the Voice page ("localModel.address"), asked as a finished call's notes are. Without an
// address the page says that no model is there. Made once the application exists; main thread.
class ReplayNotesParts {
public:
    explicit ReplayNotesParts(const DefaultsStore& settings);
    ~ReplayNotesParts();

    // Sets the reader's notes page to this writer's; `log` gets the writer's lines.
    void give(RecordingReader::Services& services, RecordingReader::Log log);

private:
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<LocalModelServer> model_;
    std::unique_ptr<LocalNotesWriter> writer_;
    std::unique_ptr<NotesWriterLine> line_;
    std::shared_ptr<TextLanguage> languages_;
    std::optional<std::string> address_;
};

}  // namespace corvane
