#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CorvaneApp/Meetings/Recordings/RecordingReader.hpp"

namespace corvane {

class LocalModelParts;
class LocalNotesWriter;
class NotesWriterLine;
class TextLanguage;

// The notes writer of a recording read from the command line: the process's local model client,
// at the address set on the Voice page, asked as a finished call's notes are. Without an address
// the page says that no model is there. Made once the application exists; main thread.
class ReplayNotesParts {
public:
    // `local` outlives this.
    explicit ReplayNotesParts(LocalModelParts& local);
    ~ReplayNotesParts();

    // Sets the reader's notes page to this writer's; `log` gets the writer's lines.
    void give(RecordingReader::Services& services, RecordingReader::Log log);

private:
    std::unique_ptr<LocalNotesWriter> writer_;
    std::unique_ptr<NotesWriterLine> line_;
    std::shared_ptr<TextLanguage> languages_;
    std::optional<std::string> address_;
};

}  // namespace corvane
