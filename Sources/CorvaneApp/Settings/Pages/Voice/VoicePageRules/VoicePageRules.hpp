#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Audio/AudioOutputDevice.hpp"
#include "CallNotes/CallNotesOffers.hpp"
#include "CallNotes/NotesPlace.hpp"
#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"
#include "Dictation/AudioInputSelection.hpp"
#include "Dictation/DictationReadiness.hpp"
#include "Dictation/HoldKey.hpp"
#include "OnDeviceModel/ModelAvailability.hpp"

namespace corvane {

// What the Voice page shows of dictation, as one value: read from the dictation model in use, made
// by hand for canned pictures.
struct VoicePageState {
    bool isEnabled = false;
    HoldKey holdKey = HoldKey::control;
    std::string localeIdentifier;
    std::string secondaryLocaleIdentifier;
    // The language the system follows, shown while no language is chosen.
    std::string systemLocale;
    std::string inputDeviceUID;
    bool cleansTranscript = true;
    std::string cleanupInstructions;
    bool pausesMusic = false;
    std::vector<AudioInputDevice> availableInputs;
    AudioInputSelection::Resolution inputResolution{AudioInputSelection::SystemDefault{}};
    std::vector<std::string> availableLocales;
    std::optional<std::string> lastTranscript;
    // The tidy-up's availability: the local model's, or switched off under the outage drill.
    ModelAvailability cleanupAvailability = ModelAvailability::needsOnDeviceModel();
    DictationReadiness readiness;
    std::optional<HoldKeyFault> holdKeyFault;
    std::optional<std::string> statusMessage;
    // The local model's address as stored (empty: none) and what the layer last found there.
    std::string modelAddress;
    bool modelAddressIsLocal = true;  // it names this computer
    ModelAvailability modelAvailability = ModelAvailability::needsOnDeviceModel();
    // The model the server listed first, as its /v1/models answer names it; empty until it answers.
    std::string serverModel;

    bool operator==(const VoicePageState&) const = default;
};

// The Voice page's computed texts, lists and choices, without Qt. Texts are in the current language.
namespace VoicePageRules {

// The settings of the page's more-options part a reveal opens it for.
const std::set<SettingsAnchor>& anchorsInMoreOptions();

// ---- Hold key ----

// The keys the menu offers, in order: fn is left out, since no X client is told of it.
const std::vector<HoldKey>& holdKeysOffered();
// The checked key: none while dictation is off; a stored fn reads as Ctrl, which it holds with here.
std::optional<HoldKey> checkedHoldKey(bool isEnabled, HoldKey stored);
// What the menu shows: the checked key's label, or "Off".
std::string holdKeyMenuValue(bool isEnabled, HoldKey stored);

// What choosing a menu item (a key, or none for "Off") does to the two settings.
struct HoldKeyChoice {
    std::optional<HoldKey> setKey;   // the key to store, when it changes
    std::optional<bool> setEnabled;  // the switch, when it changes
    bool operator==(const HoldKeyChoice&) const = default;
};
HoldKeyChoice choose(std::optional<HoldKey> item, bool isEnabled, HoldKey stored);

// ---- Languages ----

// The languages both dictation menus offer: the available ones in identifier order, repeats dropped.
std::vector<std::string> localeIDs(const std::vector<std::string>& available);
// A language's name in `displayLocale`, else its plain identifier.
std::string languageLabel(std::string_view identifier, std::string_view displayLocale);
// The bare language's name ("English" for en_US), else the label above.
std::string languageName(std::string_view identifier, std::string_view displayLocale);
// The note that says which language dictation listens for.
std::string localeNote(std::string_view localeIdentifier, std::string_view currentLocale,
                       std::string_view displayLocale);
// What the "Also listen for" menu shows.
std::string secondaryMenuValue(std::string_view secondary, std::string_view displayLocale);

// ---- Microphone ----

// The chosen device's name when it is connected, else "System default".
std::string microphoneName(std::string_view uid, const std::vector<AudioInputDevice>& inputs);
bool showsUnplugged(const AudioInputSelection::Resolution& resolution);

// ---- Tidying up ----

// What follows the "Tidy up what I said" switch.
struct TidyFollow {
    enum class Kind { nothing, needsModelRow, card };
    Kind kind = Kind::nothing;
    std::string text;            // the row's subtitle or the card's sentence
    bool opensSettings = false;  // the row's "Set the Address", which shows this page's address field
    bool operator==(const TidyFollow&) const = default;
};
TidyFollow tidyFollow(const ModelAvailability& availability, bool cleansTranscript);
bool showsHowToTidy(bool cleansTranscript, const ModelAvailability& availability);
// "Standard" while the instructions are the built-in ones exactly, else "Changed by you".
std::string howToTidySubtitle(std::string_view instructions);
bool isDefaultInstructions(std::string_view instructions);

// ---- The local model's address ----

// The status beside the address: none without an address; "Answering" (ok) or the reason.
struct ModelStatus {
    bool ok = false;
    std::string text;
    bool operator==(const ModelStatus&) const = default;
};
std::optional<ModelStatus> modelStatus(std::string_view address, bool isLocal, const ModelAvailability& availability);
// The line under the address once the server answers, naming the model it will use; none while it
// doesn't answer or names none. A file path of a model (as llama.cpp's server lists it) reads by its
// file name.
std::optional<std::string> serverModelLine(std::string_view serverModel, const ModelAvailability& availability);
// What editing the field stores: the trimmed text, or none (the key is removed) when empty.
std::optional<std::string> storedAddress(std::string_view typed);

// ---- Call notes ----

// Where call notes are written as this page says it: a model server off this computer is never
// asked, so notes are then no more written here than tidying is done.
NotesPlace notesPlace(const CallNotesOffers::Online& online, const ModelAvailability& availability,
                      bool addressIsLocal);

// The online route's facts from this page: it exists only while the hidden switch is on and the
// build names an online notes service.
CallNotesOffers::Online onlineRoute(bool cloudNotesOn, bool hasService, std::optional<bool> notesOnline);
// Whether the build's notes-service address names a service: only an https address with a host
// does, since the person's credential goes nowhere else.
bool namesNotesService(const std::optional<std::string>& address);
bool offersNotesOnline(const CallNotesOffers::Online& online);
std::string callNotesSubtitle(const NotesPlace& place);

// The call languages offered: the dictation languages, then the speech and dictation listeners,
// repeats dropped, in code-point order.
std::vector<std::string> callLocaleIDs(const std::vector<std::string>& dictationIDs,
                                       const std::vector<std::string>& speech,
                                       const std::vector<std::string>& dictation);
// An offered language's label; a dictation-only language not installed yet says it downloads once.
std::string callLanguageName(std::string_view identifier, std::string_view displayLocale,
                             const std::vector<std::string>& speech, const std::vector<std::string>& dictation,
                             const std::set<std::string>& installedDictation);
std::string callLanguageMenuValue(std::string_view callLocale, std::string_view displayLocale);
std::string callSecondaryMenuValue(std::string_view callSecondary, std::string_view displayLocale);
// The note under the call languages. The sentence on the notes writer is added only while the
// local model answers (`modelAnswers`) and reads none of the chosen languages.
std::string callLanguageNote(std::string_view callLocale, std::string_view callSecondary,
                             std::string_view displayLocale, bool modelAnswers,
                             const std::function<bool(const std::string&)>& modelReads);

// ---- Telling voices apart ----

// The voices switch's line: the plain voice feature of this computer tells voices apart, and
// nothing is downloaded for it.
std::string callVoicesLine();
// Which feature tells the voices apart: the plain one of every computer.
std::string callVoicesFeatureLine();

// ---- Permissions dictation still needs ----

struct PermissionRows {
    bool microphoneRow = false;       // the microphone is not there
    bool keyboardRow = false;         // the hold key cannot be watched
    bool keyboardNotWorking = false;  // allowed, and still the key is not seen: no button
    bool accessibilityRow = false;    // synthetic input is missing
    bool statusCard = false;
    int missing = 0;
    bool operator==(const PermissionRows&) const = default;
};
PermissionRows permissionRows(const DictationReadiness& readiness, std::optional<HoldKeyFault> fault,
                              bool hasStatusMessage);
bool microphoneReady(const DictationReadiness& readiness);
// "All set", "1 needs you", "2 need you".
std::string permissionsHeader(int missing);

}  // namespace VoicePageRules

}  // namespace corvane
