#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "CallNotes/MeetingNaming.hpp"
#include "CorvaneApp/Meetings/NamingRules/CallNotesNameOffer.hpp"
#include "MeetingStore/MeetingRecord.hpp"

class QLabel;

namespace corvane {

class NameDraftModel;
class NameFieldFocus;
class CallNotesNameField;
class CallNotesNameChips;
class CallNotesNamingButton;

// Names one numbered voice of a call: "Who is …?", a name field, the name chips, Cancel and Save.
// Save hands the complete names of the call to `save`; it stores nothing and never closes itself.
// Escape cancels and Return saves, both within the form.
class CallVoiceRename final : public QWidget {
    Q_OBJECT

public:
    using Cancel = std::function<void()>;
    using Save = std::function<void(const std::vector<MeetingVoiceName>& names)>;

    CallVoiceRename(MeetingRecord record, int64_t voice, std::optional<double> width, Cancel cancel, Save save,
                    QWidget* parent = nullptr);

    const MeetingRecord& record() const { return record_; }
    int64_t voice() const { return voice_; }
    NameDraftModel* draft() const { return draft_; }
    NameFieldFocus* focused() const { return focused_; }
    CallNotesNameField* field() const { return field_; }
    CallNotesNameChips* chips() const { return chips_; }
    QLabel* title() const { return title_; }
    CallNotesNamingButton* cancelButton() const { return cancelButton_; }
    CallNotesNamingButton* saveButton() const { return saveButton_; }

    std::vector<CallNotesNameOffer> suggestions(const std::optional<MeetingNaming::Sketch>& sketch) const;
    void saveDraft();

protected:
    void showEvent(QShowEvent* event) override;

private:
    MeetingRecord record_;
    int64_t voice_;
    Cancel cancel_;
    Save save_;
    NameDraftModel* draft_;
    NameFieldFocus* focused_;
    QLabel* title_;
    CallNotesNameField* field_;
    CallNotesNameChips* chips_;
    CallNotesNamingButton* cancelButton_;
    CallNotesNamingButton* saveButton_;
};

}  // namespace corvane
