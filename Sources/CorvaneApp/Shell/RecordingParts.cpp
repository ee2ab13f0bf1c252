/*
 * Builds one speech engine and one language detector and shares them with every reader the
 * importer's factory hook makes. Each reader gets its own services, which the optional notes
 * callback may fill in before they are moved into it. The defaults and the log gate are held by
 * plain pointer, so both must outlive the importer.
 */
#include "CorvaneApp/Shell/RecordingParts.hpp"

#include <QDBusConnection>

#include "CorvaneApp/Meetings/CallDiagnostics.hpp"
#include "CorvaneApp/Meetings/RecordingImporter/RecordingImporter.hpp"
#include "CorvaneApp/Meetings/Recordings/RecordingReplay.hpp"
#include "CorvaneApp/SpeechEngine/SpeechEngineOnDemand.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/KeepAwakeHolds/LogindHolds.hpp"
#include "Platform/TextLanguage/Cld2TextLanguage.hpp"

namespace corvane {

RecordingParts::RecordingParts(
    DefaultsStore& defaults, const OwnerLogs& logs,
    std::function<void(RecordingReader::Services&, std::function<void(const std::string&)>)> notes)
    : engine_(std::make_shared<SpeechEngineOnDemand>(PocketSphinxModels::debianRoot(),
                                                     SpeechEngineOnDemand::Module::installed(),
                                                     SpeechEngineOnDemand::chosenIn(defaults))),
      languages_(std::make_shared<Cld2TextLanguage>()) {
    engine_->setRefusal(SpeechEngineOnDemand::refusedIn(defaults));
    const OwnerLogs* gate = &logs;
    // The writer is asked for anew at each line, through the gate.
    auto log = [gate](const std::string& line) { CallDiagnostics::writer(*gate, CallDiagnostics::file()).write(line); };
    RecordingImporter::Hooks hooks;
    DefaultsStore* settings = &defaults;
    // The factory captures these shared pointers instead of this object, so the engine and the
    // detector live as long as any copy of the hook does.
    std::shared_ptr<SpeechEngine> engine = engine_;
    std::shared_ptr<TextLanguage> languages = languages_;
    hooks.reader = [settings, engine, languages, log, notes] {
        auto services = RecordingReplay::services(engine, languages, *settings, RecordingReplay::timeZone());
        // The callback must run before the services are moved on the next line. Without one, the
        // reader works with what RecordingReplay::services set up.
        if (notes) notes(services, log);
        return std::make_unique<RecordingReader>(MeetingStore(), RecordingImport::speed, *settings, log,
                                                 std::move(services));
    };
    hooks.holds = logindHolds(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    hooks.log = log;
    importer_ = std::make_unique<RecordingImporter>(std::move(hooks));
}

// Defined here because the header only forward-declares the importer, and unique_ptr needs the
// whole type to delete it. The importer is the last member, so it is destroyed before the engine
// and the detector.
RecordingParts::~RecordingParts() = default;

}  // namespace corvane
