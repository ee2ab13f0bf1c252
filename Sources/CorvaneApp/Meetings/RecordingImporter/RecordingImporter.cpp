/*
 * Takes one sound file at a time from choice to outcome, with reading_ serving both as the
 * observed progress and as the busy flag. choose() asks for a file and passes it to add(), which
 * makes a fresh reader, points its callbacks at setReading(), takes the sleep hold and starts the
 * read. The outcome returns through the event loop to finished(), which drops the reader and the
 * hold, reports a save, clears reading_ and then shows a message if there is one. stop() asks the
 * reader to wind down, so a stopped reading ends along the same path.
 */
#include "CorvaneApp/Meetings/RecordingImporter/RecordingImporter.hpp"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeDatabase>
#include <algorithm>
#include <set>

#include "MeetingStore/RecordingImport.hpp"
#include "Platform/RecordingSound/RecordingFile.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Takes the last extension without its dot, so "Call.MP3" gives "mp3" and a name without an
// extension gives an empty string. The lambda takes unsigned char because tolower is undefined for
// negative values.
std::string lowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

RecordingImporter::RecordingImporter(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {
    // Missing log, tell and askForFile hooks get a default, so they are called without a check. A
    // missing reader hook gets none, and add() then does nothing.
    if (!hooks_.log) hooks_.log = [](const std::string&) {};
    if (!hooks_.tell)
        hooks_.tell = [](const std::string& sentence) {
            QMessageBox alert(QMessageBox::Warning, QString(),
                              QString::fromStdString(l10n::tr("Couldn\u2019t get notes from this recording")));
            alert.setInformativeText(QString::fromStdString(sentence));
            // Blocks in its own event loop until the alert is dismissed; finished() clears the
            // reading before it gets here.
            alert.exec();
        };
    if (!hooks_.askForFile)
        hooks_.askForFile = [](std::function<void(std::optional<std::filesystem::path>)> answer) {
            auto* panel = new QFileDialog(nullptr, QString::fromStdString(l10n::tr("Add a Recording")));
            panel->setAttribute(Qt::WA_DeleteOnClose);
            panel->setFileMode(QFileDialog::ExistingFile);
            panel->setLabelText(QFileDialog::Accept, QString::fromStdString(l10n::tr("Get Notes")));
            // The message below needs a grid to go into, which Qt's own dialog has and a native
            // panel does not offer.
            panel->setOption(QFileDialog::DontUseNativeDialog);
            panel->setNameFilter(nameFilter());
            if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
                auto* message =
                    new QLabel(QString::fromStdString(l10n::tr("Pick a recording to get notes from. The file stays "
                                                               "where it is, and nothing leaves this computer.")));
                message->setWordWrap(true);
                // rowCount() is the first row past the existing ones, so the message goes under
                // the dialog's own controls and spans its full width.
                grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
            }
            panel->setWindowModality(Qt::NonModal);
            // The panel is still open when this hook returns, so the lambda keeps its own copy of
            // answer. The connection goes away with the panel.
            QObject::connect(panel, &QFileDialog::fileSelected, panel,
                             [answer](const QString& file) { answer(std::filesystem::path(file.toStdString())); });
            panel->show();
            panel->raise();
            panel->activateWindow();
        };
}

// hooks_ stays empty here. previewing_ turns choose() and add() away before they reach a hook, and
// without a reader or a hold stop() and letGo() return at once.
RecordingImporter::RecordingImporter(std::optional<Reading> previewing, QObject* parent)
    : QObject(parent), previewing_(true), reading_(std::move(previewing)) {}

RecordingImporter::~RecordingImporter() {
    // finished() will not run for a reading cut off here, so the hold has to be released by hand.
    if (reader_) reader_->stop();
    letGo();
}

void RecordingImporter::setReading(std::optional<Reading> reading) {
    // An equal value emits nothing, so a reader repeating the same progress causes no redraw.
    if (reading == reading_) return;
    reading_ = std::move(reading);
    emit readingChanged();
}

QStringList RecordingImporter::contentTypes() {
    QStringList types{QStringLiteral("audio/*")};
    std::vector<std::string> extensions(RecordingImport::soundExtensions.begin(),
                                        RecordingImport::soundExtensions.end());
    std::sort(extensions.begin(), extensions.end());
    QMimeDatabase database;
    for (const auto& extension : extensions) {
        // MatchExtension goes by the name alone, so no file called "recording.…" has to exist.
        QMimeType type = database.mimeTypeForFile(QStringLiteral("recording.") + QString::fromStdString(extension),
                                                  QMimeDatabase::MatchExtension);
        // An extension the database does not know comes back as the default type,
        // application/octet-stream, which would stand for arbitrary files.
        if (!type.isValid() || type.isDefault()) continue;
        if (!types.contains(type.name())) types.push_back(type.name());
    }
    return types;
}

QString RecordingImporter::nameFilter() {
    std::set<QString> patterns;
    // The extensions go in directly as well, so one the MIME database does not know can still be
    // picked.
    for (const auto& extension : RecordingImport::soundExtensions)
        patterns.insert(QStringLiteral("*.") +
                        QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size())));
    QMimeDatabase database;
    for (const QString& name : contentTypes()) {
        QMimeType type = database.mimeTypeForName(name);
        if (type.isValid())
            for (const QString& glob : type.globPatterns()) patterns.insert(glob);
    }
    QStringList list(patterns.begin(), patterns.end());
    // Qt reads the patterns from inside the parentheses, split at spaces: "*.mp3" and "*.wav" give
    // "Recordings (*.mp3 *.wav)".
    return QString::fromStdString(l10n::tr("Recordings")) + QStringLiteral(" (") + list.join(QLatin1Char(' ')) +
           QStringLiteral(")");
}

void RecordingImporter::choose() {
    if (isBusy() || previewing_) return;
    // The panel is not modal and may outlive the importer. A drop may also start a reading while
    // it is open; add() checks for that again and ignores the file chosen here.
    QPointer<RecordingImporter> self(this);
    hooks_.askForFile([self](std::optional<std::filesystem::path> file) {
        if (self && file) self->add(*file);
    });
}

void RecordingImporter::add(const std::filesystem::path& file) {
    if (isBusy() || previewing_ || !hooks_.reader) return;
    reader_ = hooks_.reader();
    if (!reader_) return;
    Reading reading;
    reading.progress = RecordingImport::Progress::make(RecordingImport::Stage::opening, file.filename().string(), 0, 0,
                                                       true, RecordingImport::speed);
    // Set before the read starts, so isBusy() holds from here on and a second file is turned away.
    // The length is 0 until the reader has opened the file.
    setReading(reading);
    QPointer<RecordingImporter> self(this);
    // The callbacks must be in place before read(), which reports its first progress before it
    // returns. They change a copy of the reading, so setReading() can compare it with the old one
    // and a stop already pressed stays marked.
    reader_->onProgress = [self](const RecordingImport::Progress& progress) {
        if (!self || !self->reading_) return;
        Reading next = *self->reading_;
        next.progress = progress;
        self->setReading(next);
    };
    // Can come twice in one reading: when the call folder goes away meanwhile, the reader makes a
    // new one, which replaces the first here.
    reader_->onFolder = [self](const std::filesystem::path& folder, const MeetingRecord& record) {
        if (!self) return;
        if (self->reading_) {
            Reading next = *self->reading_;
            next.folder = folder;
            next.startedAt = record.startedAt;
            self->setReading(next);
        }
        if (self->onFolder) self->onFolder(folder);
    };
    reader_->onLines = [self](const std::vector<MeetingSegment>& lines) {
        if (!self || !self->reading_) return;
        Reading next = *self->reading_;
        next.lines = lines;
        self->setReading(next);
    };
    holdAwake();
    hooks_.log("recording: added (" + lowerExtension(file) + ")");
    // No start date is given, so the reader takes one from the recording itself, its last change
    // or the present time.
    reader_->read(file, std::nullopt, [self](RecordingReader::Outcome outcome) {
        if (!self) return;
        // Out of the reader's own call: the reader is let go here.
        QMetaObject::invokeMethod(
            self,
            [self, outcome = std::move(outcome)]() mutable {
                if (self) self->finished(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

void RecordingImporter::finished(RecordingReader::Outcome outcome) {
    reader_.reset();
    letGo();
    // isBusy() is still true during onSaved, so an add() from there is ignored; from onEnded a new
    // recording can start.
    if (auto* saved = std::get_if<RecordingReader::Saved>(&outcome))
        if (onSaved) onSaved(saved->folder, saved->record, saved->notes, saved->notWritten);
    setReading(std::nullopt);
    if (onEnded) onEnded();
    // A stopped outcome matches neither case and ends without a message.
    if (auto* failed = std::get_if<RecordingReader::Failed>(&outcome)) hooks_.tell(failed->sentence);
    if (auto* saved = std::get_if<RecordingReader::Saved>(&outcome); saved && saved->readInPart)
        hooks_.tell(*saved->readInPart);
}

void RecordingImporter::stop() {
    // The stopping mark makes a second press do nothing. reading_ stays set until finished(), so
    // no new file is taken while the reader winds down.
    if (!reader_ || !reading_ || reading_->stopping) return;
    hooks_.log("recording: stop pressed");
    Reading next = *reading_;
    next.stopping = true;
    setReading(next);
    reader_->stop();
}

void RecordingImporter::holdAwake() {
    // A second hold would overwrite the first id, which could then no longer be released.
    if (awake_ || !hooks_.holds.create) return;
    auto [code, id] = hooks_.holds.create(KeepAwakeHolds::Kind::systemSleep, kAwakeName);
    if (code == 0) {
        awake_ = id;
        hooks_.log("recording: awake held");
    } else {
        // A refused hold is logged and the reading goes on without it.
        hooks_.log("recording: awake FAILED (" + std::to_string(code) + ")");
    }
}

void RecordingImporter::letGo() {
    if (!awake_) return;
    if (hooks_.holds.release) hooks_.holds.release(*awake_);
    // Both finished() and the destructor come here; clearing the id keeps the hold from being
    // released twice.
    awake_.reset();
}

std::optional<double> RecordingImporter::length(const std::filesystem::path& file) {
    auto sound = RecordingFile::open(file);
    // Written as a negated comparison so that a NaN rate is turned away too.
    if (!sound || !(sound->sampleRate() > 0)) return std::nullopt;
    return sound->seconds();
}

}  // namespace corvane

#include "moc_RecordingImporter.cpp"
