#include <QVBoxLayout>
#include <map>
#include <string>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Dictation/Views/DictationOverlayView.hpp"

namespace corvane {

namespace {

DictationOverlayValues heldWith(std::string words, DictationRoute route = DictationRoute::type) {
    DictationOverlayValues values;
    values.strip.isListening = true;
    values.strip.route = route;
    values.strip.destinationName = "Zenity";
    values.strip.liveText = std::move(words);
    values.strip.inputLevels = {0.2, 0.45, 0.6};
    return values;
}

DictationOverlayValues withNotice(DictationHoldNotice notice) {
    DictationOverlayValues values;
    values.notice = std::move(notice);
    return values;
}

DictationOverlayValues withSilence(SilentCapture cause) {
    DictationOverlayValues values;
    values.silent = SilentHoldValues{"Built-in Audio Analog Stereo", cause};
    return values;
}

constexpr const char* kWords =
    "Let's move the review to Thursday afternoon and ask Priya to bring the latest numbers from the pilot";

std::map<std::string, DictationOverlayValues> dictationMoments() {
    using Plain = DictationHoldNotice::Plain;
    std::map<std::string, DictationOverlayValues> moments;
    moments["T1"] = heldWith("");
    moments["T2"] = heldWith(kWords);
    moments["T3"] = heldWith(kWords, DictationRoute::copy);
    moments["T5"] = heldWith(kWords);
    moments["T5"].strip.isFinishing = true;
    moments["T6"] = heldWith(kWords);
    moments["T6"].strip.isListening = false;
    moments["T6"].isCleaning = true;
    moments["T6a"] = heldWith("");
    moments["T6a"].strip.isListening = false;
    moments["T6a"].isCleaning = true;
    moments["T7"] = withSilence(SilentCapture::inputProducedNothing);
    moments["T8"] = withSilence(SilentCapture::tooShort);
    moments["T12"] = withNotice({DictationHoldNotice::MicrophoneAllowed{"Ctrl"}});
    moments["T13"] = withNotice({DictationHoldNotice::NothingCaught{"Ctrl"}});
    moments["T14"] = withNotice({Plain::copiedNowhereToType});
    moments["T15"] = withNotice({Plain::microphoneDenied});
    moments["T16"] = withNotice({DictationHoldNotice::NoSpeechModel{"fr_FR"}});
    moments["T18"] = withNotice({Plain::microphoneFailedToStart});
    moments["T19"] = withNotice({Plain::reachedLimit});
    moments["T20"] = withNotice({Plain::tidyingFailed});
    moments["T21"] = heldWith("Send the draft to");
    moments["T21"].notice = DictationHoldNotice{DictationHoldNotice::SecureInput{"KeePassXC"}};
    moments["T22"] = withNotice({Plain::copiedAfterKeyOrClick});
    moments["T23"] = withNotice({Plain::copiedCantTypeYet});
    return moments;
}

}  // namespace

// The overlay in a moment of a hold, as the expanded island places it under its top bar.
std::map<std::string, GalleryState::Draw> galleryDictationDrawings() {
    std::map<std::string, GalleryState::Draw> drawings;
    for (auto& [id, values] : dictationMoments())
        drawings[id] = [values] {
            auto* page = new QWidget;
            // The panel's width less its padding.
            page->setFixedWidth(560 - 28);
            auto* column = new QVBoxLayout(page);
            column->setContentsMargins(0, 6, 0, 8);
            auto* overlay = new DictationOverlayView({[] {}, [] {}, [] {}}, page);
            overlay->setMaxTranscriptHeight(80);
            overlay->setValues(values);
            column->addWidget(overlay);
            return static_cast<QWidget*>(page);
        };
    return drawings;
}

}  // namespace corvane
