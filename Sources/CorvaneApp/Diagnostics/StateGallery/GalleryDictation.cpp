#include "CorvaneApp/Diagnostics/StateGallery/GalleryDictation.hpp"

#include <QVBoxLayout>
#include <map>
#include <string>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Dictation/Views/DictationOverlayView.hpp"
#include "Dictation/AudioInputSelection.hpp"
#include "IslandKit/Mascot/ListeningMascot.hpp"

namespace corvane {

namespace {

// What the hold has heard so far.
constexpr const char* kWords = "Can we move Thursday's call to four o'clock and send everyone the new link";

// The meter while someone speaks and while the room is quiet, as the microphone's peaks.
constexpr float kSpeaking[] = {0.05F, 0.12F, 0.08F};
constexpr float kQuiet[] = {0.002F, 0.003F, 0.002F};

std::vector<double> levels(const float (&peaks)[3]) {
    std::vector<double> scaled;
    for (float peak : peaks) scaled.push_back(MicLevel::scale(peak));
    return scaled;
}

// The strip of a hold: typing goes to the text editor, copying to the file manager; the meter
// moves only while words are being heard.
DictationOverlayValues strip(std::string words, DictationRoute route, bool listening, bool finishing) {
    DictationOverlayValues values;
    values.strip.isListening = listening;
    values.strip.isFinishing = finishing;
    values.strip.route = route;
    values.strip.destinationName = route == DictationRoute::copy ? "Files" : "Text Editor";
    values.strip.inputLevels = listening && !words.empty() ? levels(kSpeaking) : levels(kQuiet);
    values.strip.liveText = std::move(words);
    // Past the hold, the words are being tidied up.
    values.isCleaning = !listening && !finishing;
    return values;
}

DictationOverlayValues withNotice(DictationHoldNotice notice) {
    DictationOverlayValues values;
    values.notice = std::move(notice);
    return values;
}

DictationOverlayValues withSilence(std::string device, SilentCapture cause) {
    DictationOverlayValues values;
    values.silent = SilentHoldValues{std::move(device), cause};
    return values;
}

// A picture of a hold is one moment of it: the mascot leans, blinks and bobs at the moods' first
// instant whatever the clock says, and already stretches to the voice instead of springing there, so
// two exports of one state come out alike.
void holdStill(DictationOverlayView& overlay, const DictationOverlayValues& values) {
    for (ListeningMascot* mascot : overlay.findChildren<ListeningMascot*>()) {
        mascot->setClock([] { return ListeningMascot::referenceEpoch; });
        mascot->animationOfLevel().jumpTo(listeningLevel(values.strip.inputLevels));
    }
}

}  // namespace

std::map<std::string, DictationOverlayValues> galleryDictationMoments() {
    using Plain = DictationHoldNotice::Plain;
    using Route = DictationRoute;
    // The hold key as the desktop names it.
    const std::string key = "Ctrl";
    std::map<std::string, DictationOverlayValues> moments;
    moments["T1"] = strip("", Route::type, true, false);
    moments["T2"] = strip(kWords, Route::type, true, false);
    moments["T3"] = strip(kWords, Route::copy, true, false);
    moments["T5"] = strip(kWords, Route::type, true, true);
    moments["T6"] = strip(kWords, Route::type, false, false);
    moments["T6a"] = strip("", Route::type, false, false);
    moments["T7"] = withSilence("Built-in Audio Analog Stereo", SilentCapture::inputProducedNothing);
    moments["T8"] = withSilence("Bluetooth Headset", SilentCapture::tooShort);
    moments["T12"] = withNotice({DictationHoldNotice::MicrophoneAllowed{key}});
    moments["T13"] = withNotice({DictationHoldNotice::NothingCaught{key}});
    moments["T14"] = withNotice({Plain::copiedNowhereToType});
    moments["T15"] = withNotice({Plain::microphoneDenied});
    moments["T16"] = withNotice({DictationHoldNotice::NoSpeechModel{"en_US"}});
    moments["T18"] = withNotice({Plain::microphoneFailedToStart});
    moments["T19"] = withNotice({Plain::reachedLimit});
    moments["T20"] = withNotice({Plain::tidyingFailed});
    // The notice stands above the strip of the hold it slowed down.
    moments["T21"] = strip("", Route::type, true, false);
    moments["T21"].notice = DictationHoldNotice{DictationHoldNotice::SecureInput{"1Password"}};
    moments["T22"] = withNotice({Plain::copiedAfterKeyOrClick});
    moments["T23"] = withNotice({Plain::copiedCantTypeYet});
    return moments;
}

std::map<std::string, GalleryState::Draw> galleryDictationDrawings() {
    std::map<std::string, GalleryState::Draw> drawings;
    for (auto& [id, values] : galleryDictationMoments())
        drawings[id] = [values] {
            auto* page = new QWidget;
            // The panel's width less its padding.
            page->setFixedWidth(640 - 28);
            auto* column = new QVBoxLayout(page);
            column->setContentsMargins(0, 6, 0, 8);
            auto* overlay = new DictationOverlayView({[] {}, [] {}, [] {}}, page);
            overlay->setMaxTranscriptHeight(260);
            overlay->setValues(values);
            holdStill(*overlay, values);
            column->addWidget(overlay);
            return static_cast<QWidget*>(page);
        };
    return drawings;
}

}  // namespace corvane
