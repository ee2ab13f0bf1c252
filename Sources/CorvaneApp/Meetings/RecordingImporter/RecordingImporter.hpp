#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneApp/Meetings/RecordingReading.hpp"
#include "CorvaneApp/Meetings/Recordings/RecordingReader.hpp"
#include "Platform/KeepAwakeHolds/KeepAwakeHolds.hpp"

namespace corvane {

// The application's one way of turning a sound file the person already has into a call: chosen in
// an open panel or dropped, it is read by a recording reader while the computer is kept from
// idle sleep, and how far it has come is the one observed value. At most one recording is read at
// a time; another offered meanwhile is ignored. Main thread.
class RecordingImporter final : public QObject {
    Q_OBJECT

public:
    using Reading = RecordingReading;

    struct Hooks {
        std::function<std::unique_ptr<RecordingReader>()> reader;
        KeepAwakeHolds holds;
        std::function<void(const std::string&)> log;
        // Shows the failure alert; a warning with the reader's sentence when not set.
        std::function<void(const std::string&)> tell;
        // Asks for one file and answers it, or none when cancelled; the open panel when not set.
        std::function<void(std::function<void(std::optional<std::filesystem::path>)>)> askForFile;
    };

    static constexpr const char* kAwakeName = "Corvane \u2014 getting notes from a recording";

    explicit RecordingImporter(Hooks hooks, QObject* parent = nullptr);
    // The canned importer of pictures: it shows `reading` and does nothing.
    explicit RecordingImporter(std::optional<Reading> previewing, QObject* parent = nullptr);
    ~RecordingImporter() override;

    const std::optional<Reading>& reading() const { return reading_; }
    bool isBusy() const { return reading_.has_value(); }
    bool isPreviewing() const { return previewing_; }
    bool holdsAwake() const { return awake_.has_value(); }

    std::function<void(const std::filesystem::path&)> onFolder;
    // The last is why the local model wrote no notes, when it was asked and gave none.
    std::function<void(const std::filesystem::path&, const MeetingRecord&, const std::optional<MeetingNotes>&,
                       const std::optional<std::string>&)>
        onSaved;
    std::function<void()> onEnded;

    void choose();
    void add(const std::filesystem::path& file);
    void stop();

    // The recording's length in seconds; none when it cannot be told. Reads the file: off the
    // main thread.
    static std::optional<double> length(const std::filesystem::path& file);
    // "audio/*", then the type of each recording extension in text order, each once.
    static QStringList contentTypes();
    // The open panel's filter: every name pattern of those types.
    static QString nameFilter();

signals:
    void readingChanged();

private:
    void setReading(std::optional<Reading> reading);
    void holdAwake();
    void letGo();
    void finished(RecordingReader::Outcome outcome);

    Hooks hooks_;
    bool previewing_ = false;
    std::optional<Reading> reading_;
    std::unique_ptr<RecordingReader> reader_;
    std::optional<uint32_t> awake_;
};

}  // namespace corvane
