// Shows the Calls page alone in a window over a Meetings folder, with recordings taken in, for
// trying the drop target with a real file manager's drag:
// corvane-test-calls-page-window <meetings folder>
// Each dropped file is printed on its own line ("dropped <path>") and then read for show: the
// reading's steps move on every second and a half until the recording's length is heard.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "CorvaneApp/Meetings/CallsPage/CallNotesDrop.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesView.hpp"
#include "MeetingStore/MeetingStore.hpp"

using namespace corvane;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-test-calls-page-window <meetings folder>\n");
        return 2;
    }
    CallNotesLibrary library{MeetingStore(argv[1]), CallNotesLibrary::Services{}};
    std::optional<RecordingReading> reading;
    QTimer steps;
    steps.setInterval(1500);
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (!reading) return;
        auto& progress = reading->progress;
        progress =
            RecordingImport::Progress::make(RecordingImport::Stage::listening, progress.fileName, progress.seconds,
                                            progress.heard + progress.seconds / 40, true, progress.speed);
        reading->lines.emplace_back(MeetingSpeaker::them, progress.heard - 1, progress.heard,
                                    "Heard line " + std::to_string(reading->lines.size() + 1));
        if (progress.heard >= progress.seconds) {
            reading.reset();
            steps.stop();
        }
        library.noteReadingChanged();
    });
    library.setRecordings(CallNotesLibrary::Recordings{
        [&] { return reading; }, [](const std::filesystem::path&) { return true; }, [] {},
        [&](const std::filesystem::path& file) {
            std::printf("dropped %s\n", file.c_str());
            std::fflush(stdout);
            const double seconds = recordingLength(file).value_or(0);
            // A call folder as the reader makes one, so that the page has a call to show it in.
            MeetingRecord record;
            record.appId = "recording";
            record.appName = "Recording";
            record.startedAt = Date::now();
            record.recording = MeetingRecording{file.filename().string(), seconds};
            const MeetingStore meetings(argv[1]);
            const auto folder = meetings.makeFolder(record, "UTC");
            meetings.saveTranscript(record, folder, "UTC");
            RecordingReading read;
            read.progress = RecordingImport::Progress::make(RecordingImport::Stage::opening, file.filename().string(),
                                                            seconds, 0, true, RecordingImport::speed);
            read.folder = folder;
            read.startedAt = record.startedAt;
            reading = read;
            library.reload(folder.filename().string());
            library.noteReadingChanged();
            steps.start();
        },
        [&] {
            reading.reset();
            steps.stop();
            library.noteReadingChanged();
        }});
    library.reload();
    CallNotesView view(library);
    view.setWindowTitle(QStringLiteral("Calls page"));
    view.resize(1100, 720);
    view.show();
    return app.exec();
}
