/*
 * Works out the Voice page's texts, menu entries and visible rows from the values passed in, and
 * keeps no state between calls beyond two constant tables. Identifiers and settings come in raw:
 * an empty string or an empty optional stands for "not chosen" and gets its own wording. Language
 * texts go through languageLabel, so a language reads the same in the menus and the notes. Several
 * answers build on each other, as permissionRows does on microphoneReady and holdKeyMenuValue on
 * checkedHoldKey. Setters are not called from here: choose and storedAddress return what is to be
 * stored, and the caller applies it.
 */
#include "CorvaneApp/Settings/Pages/Voice/VoicePageRules/VoicePageRules.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Dictation/TranscriptCleanup.hpp"
#include "Text/Localization.hpp"
#include "Text/SpokenLanguages.hpp"
#include "Text/Text.hpp"

namespace corvane::VoicePageRules {

using l10n::tr;

const std::set<SettingsAnchor>& anchorsInMoreOptions() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const std::set<SettingsAnchor> anchors{SettingsAnchor::microphoneInput, SettingsAnchor::localModel};
    return anchors;
}

const std::vector<HoldKey>& holdKeysOffered() {
    static const std::vector<HoldKey> keys{HoldKey::control, HoldKey::option, HoldKey::command, HoldKey::shift};
    return keys;
}

std::optional<HoldKey> checkedHoldKey(bool isEnabled, HoldKey stored) {
    if (!isEnabled) return std::nullopt;
    // The effective key is compared and shown rather than the stored one, because a stored fn has
    // no entry in holdKeysOffered and would leave the menu with nothing checked.
    return holdkey::effective(stored);
}

std::string holdKeyMenuValue(bool isEnabled, HoldKey stored) {
    if (auto key = checkedHoldKey(isEnabled, stored)) return holdkey::displayName(*key);
    return tr("Off");
}

// Each field is filled in when that setting has to change, so an empty result means there is
// nothing to write. With dictation off and option stored, picking option gives no setKey and
// setEnabled true; picking shift gives both.
HoldKeyChoice choose(std::optional<HoldKey> item, bool isEnabled, HoldKey stored) {
    HoldKeyChoice choice;
    if (!item) {
        // Turning dictation off leaves setKey empty, so the stored key survives and is in force
        // again when dictation is turned back on.
        if (isEnabled) choice.setEnabled = false;
        return choice;
    }
    // A stored fn holds with Ctrl here: picking Ctrl keeps the stored value, as picking the key in
    // force does for any other.
    if (holdkey::effective(stored) != *item) choice.setKey = *item;
    if (!isEnabled) choice.setEnabled = true;
    return choice;
}

std::vector<std::string> localeIDs(const std::vector<std::string>& available) {
    std::vector<std::string> ids = available;
    // Sorting has to come first, since std::unique drops a repeat only when it stands next to its
    // equal: fr_FR, en_US, fr_FR becomes en_US, fr_FR.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::string languageLabel(std::string_view identifier, std::string_view displayLocale) {
    if (auto name = SpokenLanguages::name(identifier, displayLocale)) return *name;
    return SpokenLanguages::plain(identifier);
}

std::string languageName(std::string_view identifier, std::string_view displayLocale) {
    const std::string plain = SpokenLanguages::plain(identifier);
    // Cuts at the first underscore, so en_US gives en. Without an underscore find returns npos and
    // substr keeps the whole identifier.
    const std::string code = plain.substr(0, plain.find('_'));
    if (!code.empty())
        if (auto name = SpokenLanguages::name(code, displayLocale)) return *name;
    return languageLabel(identifier, displayLocale);
}

std::string localeNote(std::string_view localeIdentifier, std::string_view currentLocale,
                       std::string_view displayLocale) {
    // An empty identifier means the system's language is followed, so the note then names
    // currentLocale and explains where it came from.
    if (!localeIdentifier.empty())
        return tr("Dictation listens for %@.", {languageLabel(localeIdentifier, displayLocale)});
    return tr(
        "This computer is set to %@, so that is what dictation listens for. If you speak another language, pick "
        "it above: the region this computer is set to says nothing about which language you talk in.",
        {languageLabel(currentLocale, displayLocale)});
}

std::string secondaryMenuValue(std::string_view secondary, std::string_view displayLocale) {
    if (secondary.empty()) return tr("Nothing else");
    return languageLabel(secondary, displayLocale);
}

// A uid that matches no connected device reads the same as an empty one. That the chosen
// microphone is missing has to be told separately, through showsUnplugged.
std::string microphoneName(std::string_view uid, const std::vector<AudioInputDevice>& inputs) {
    if (!uid.empty())
        for (const AudioInputDevice& device : inputs)
            if (device.uid == uid) return device.name;
    return tr("System default");
}

bool showsUnplugged(const AudioInputSelection::Resolution& resolution) {
    return std::holds_alternative<AudioInputSelection::Unavailable>(resolution.value);
}

TidyFollow tidyFollow(const ModelAvailability& availability, bool cleansTranscript) {
    // Asked before the switch is looked at, so the row about a missing model shows even while
    // tidying is off. The card below, in contrast, needs the switch on and a model that isn't
    // ready.
    if (auto line = TranscriptCleanup::noModelLine(availability)) {
        const bool switchedOff = std::holds_alternative<ModelAvailability::NeedsOnDeviceModel>(availability.value);
        return {TidyFollow::Kind::needsModelRow, *line, switchedOff};
    }
    if (availability.isReady() || !cleansTranscript) return {};
    return {TidyFollow::Kind::card, availability.message("cleanup").value_or(std::string()), false};
}

bool showsHowToTidy(bool cleansTranscript, const ModelAvailability& availability) {
    return cleansTranscript && availability.isReady();
}

bool isDefaultInstructions(std::string_view instructions) {
    return instructions == TranscriptCleanup::defaultInstructions();
}

std::string howToTidySubtitle(std::string_view instructions) {
    return isDefaultInstructions(instructions) ? tr("Standard") : tr("Changed by you");
}

std::optional<ModelStatus> modelStatus(std::string_view address, bool isLocal, const ModelAvailability& availability) {
    // The order of the checks decides the text: a blank address has no status at all, and an
    // address off this computer is reported as such before availability is read, so it can't show
    // "Answering" even when availability is ready.
    if (text::trimmedSpaces(address).empty()) return std::nullopt;
    if (!isLocal) return ModelStatus{false, tr("Not on this computer")};
    if (availability.isReady()) return ModelStatus{true, tr("Answering")};
    if (std::holds_alternative<ModelAvailability::ModelNotReady>(availability.value))
        return ModelStatus{false, tr("Loading the model")};
    return ModelStatus{false, tr("Not answering")};
}

std::optional<std::string> serverModelLine(std::string_view serverModel, const ModelAvailability& availability) {
    if (!availability.isReady()) return std::nullopt;
    std::string name = text::trimmedSpaces(serverModel);
    // Takes what follows the last slash of either kind, so /models/tiny.gguf becomes tiny.gguf. A
    // name that ends in a slash is kept whole, as nothing would be left of it.
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos && slash + 1 < name.size())
        name = name.substr(slash + 1);
    // The length test keeps size() - 5 from wrapping below zero and leaves a name that is just
    // .gguf as it is. The comparison is case-sensitive, so tiny.gguf becomes tiny while tiny.GGUF
    // stays.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".gguf") == 0) name.resize(name.size() - 5);
    if (name.empty()) return std::nullopt;
    return tr("Uses %@, the model the server has loaded.", {name});
}

// Typing only spaces counts as clearing the field. The empty result is the value
// VoicePageModels::setModelAddress takes to remove the address.
std::optional<std::string> storedAddress(std::string_view typed) {
    std::string trimmed = text::trimmedSpaces(typed);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

NotesPlace notesPlace(const CallNotesOffers::Online& online, const ModelAvailability& availability,
                      bool addressIsLocal) {
    // For an address elsewhere the real availability is replaced by deviceNotEligible, so a remote
    // server that answers doesn't count as a place to write notes.
    return NotesPlace::of(online, addressIsLocal ? availability : ModelAvailability::deviceNotEligible());
}

CallNotesOffers::Online onlineRoute(bool cloudNotesOn, bool hasService, std::optional<bool> notesOnline) {
    CallNotesOffers::Online online;
    // Existence and the person's setting are kept apart: settingOn can be true while exists is
    // false, and offersNotesOnline looks at exists alone.
    online.exists = cloudNotesOn && hasService;
    // Never chosen reads as off, as the online route counts it: nothing goes until it is turned on.
    online.settingOn = notesOnline.value_or(false);
    return online;
}

bool namesNotesService(const std::optional<std::string>& address) {
    if (!address) return false;
    constexpr std::string_view scheme = "https://";
    const std::string trimmed = text::trimmedSpaces(*address);
    // Requires at least one character after the scheme, which also makes the index in the last
    // line valid.
    if (trimmed.size() <= scheme.size()) return false;
    std::string lower = trimmed.substr(0, scheme.size());
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower == scheme && trimmed[scheme.size()] != '/';
}

bool offersNotesOnline(const CallNotesOffers::Online& online) { return online.exists; }

std::string callNotesSubtitle(const NotesPlace& place) {
    return tr("Offers to take notes when a call starts. ") + place.settingsLine();
}

std::vector<std::string> callLocaleIDs(const std::vector<std::string>& dictationIDs,
                                       const std::vector<std::string>& speech,
                                       const std::vector<std::string>& dictation) {
    std::vector<std::string> ids = dictationIDs;
    ids.insert(ids.end(), speech.begin(), speech.end());
    ids.insert(ids.end(), dictation.begin(), dictation.end());
    // The sort mixes the three sources, so a language's origin is no longer visible in the result;
    // callLanguageName looks it up again in the speech and dictation lists.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::string callLanguageName(std::string_view identifier, std::string_view displayLocale,
                             const std::vector<std::string>& speech, const std::vector<std::string>& dictation,
                             const std::set<std::string>& installedDictation) {
    const std::string name = languageLabel(identifier, displayLocale);
    const std::string id(identifier);
    // Identifiers are compared exactly, so the lists must spell them alike. A language found in
    // neither list, offered through the dictation menu's languages alone, is not dictation-only
    // and gets its plain label.
    const bool dictationOnly = std::find(dictation.begin(), dictation.end(), id) != dictation.end() &&
                               std::find(speech.begin(), speech.end(), id) == speech.end();
    if (dictationOnly && !installedDictation.count(id)) return tr("%@ · one-time download", {name});
    return name;
}

std::string callLanguageMenuValue(std::string_view callLocale, std::string_view displayLocale) {
    if (callLocale.empty()) return tr("Same as dictation");
    return languageLabel(callLocale, displayLocale);
}

std::string callSecondaryMenuValue(std::string_view callSecondary, std::string_view displayLocale) {
    if (callSecondary.empty()) return tr("Nothing else");
    return languageLabel(callSecondary, displayLocale);
}

std::string callLanguageNote(std::string_view callLocale, std::string_view callSecondary,
                             std::string_view displayLocale, bool modelAnswers,
                             const std::function<bool(const std::string&)>& modelReads) {
    // Returns before callSecondary is looked at: a second call language has no effect on the note
    // until a first one is chosen.
    if (callLocale.empty())
        return tr(
            "Call notes listen for the same languages as dictation. If your calls are in another language, pick it "
            "under Language on calls.");
    // Holds one or two entries, the first being callLocale; the second is read only after the size
    // has been checked.
    std::vector<std::string> chosen{std::string(callLocale)};
    if (!callSecondary.empty()) chosen.emplace_back(callSecondary);
    std::string note;
    if (chosen.size() == 2)
        note =
            tr("Call notes listen for %@ and %@, and the notes are written in the language the call was in. If the "
               "call moves into another language this computer knows, the notes follow it.",
               {languageLabel(chosen[0], displayLocale), languageLabel(chosen[1], displayLocale)});
    else
        note =
            tr("Call notes listen for %@, and the notes are written in the language the call was in. If the call "
               "moves into another language this computer knows, the notes follow it.",
               {languageLabel(chosen[0], displayLocale)});
    // With no model answering, a second language would change nothing, and the call-notes line
    // already says where the notes go.
    if (!modelAnswers) return note;
    // One readable language is enough to drop the extra sentence. An empty modelReads counts as
    // reading none, and testing it first avoids the exception that calling an empty std::function
    // throws.
    const bool anyRead =
        std::any_of(chosen.begin(), chosen.end(), [&](const std::string& id) { return modelReads && modelReads(id); });
    if (anyRead) return note;
    return note + " " +
           tr("The local model can't read %@ yet: add a second language it reads, and the notes are written from "
              "that listening.",
              {languageName(chosen[0], displayLocale)});
}

std::string callVoicesLine() {
    return tr(
        "Numbers the other side Person 1, Person 2… by sound, on this computer. Never names anyone, and "
        "remembers no voice after the call");
}

std::string callVoicesFeatureLine() {
    return tr(
        "Tells voices apart by how each one sounds (20 MFCCs over each stretch of speech: their level and spread, then "
        "how likely two stretches are one voice); "
        "no model file is needed");
}

// A blocker of another kind still leaves the microphone ready, so it doesn't raise the microphone
// row in permissionRows.
bool microphoneReady(const DictationReadiness& readiness) {
    if (!readiness.blocker) return true;
    const auto& value = readiness.blocker->value;
    return !std::holds_alternative<DictationReadiness::MicrophoneUndetermined>(value) &&
           !std::holds_alternative<DictationReadiness::MicrophoneDenied>(value);
}

PermissionRows permissionRows(const DictationReadiness& readiness, std::optional<HoldKeyFault> fault,
                              bool hasStatusMessage) {
    PermissionRows rows;
    rows.microphoneRow = !microphoneReady(readiness);
    rows.keyboardNotWorking = fault == HoldKeyFault::grantIsNotWorking;
    // Uses keyboardNotWorking from the line above, so that flag is not set without the row. An
    // empty fault equals neither value, which leaves canWatchHoldKey to decide.
    rows.keyboardRow = rows.keyboardNotWorking || fault == HoldKeyFault::notGranted || !readiness.canWatchHoldKey;
    rows.accessibilityRow = !readiness.canType;
    // Any hold-key fault holds the status card back, including one that raises no keyboard row by
    // itself.
    rows.statusCard = hasStatusMessage && !fault;
    // Counts the three rows, not the card or the not-working flag. A denied microphone and a hold
    // key not granted, with typing allowed, give 2, which permissionsHeader turns into "2 need
    // you".
    rows.missing = int(rows.microphoneRow) + int(rows.keyboardRow) + int(rows.accessibilityRow);
    return rows;
}

std::string permissionsHeader(int missing) {
    if (missing <= 0) return tr("All set");
    // Widened to long long to match %lld; the same number picks the singular or plural text and
    // fills it in.
    const auto n = static_cast<long long>(missing);
    return l10n::trPlural("%lld needs you", "%lld need you", n, {n});
}

}  // namespace corvane::VoicePageRules
