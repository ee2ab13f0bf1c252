#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the label of a mute button says about the microphone, in English and Spanish, and which
// browser pages are call pages. Pure.
namespace corvane::CallMuteLabels {

// `browser`: a page not known as a call page, where only wording that names the microphone
// counts; `app`: a call application's window or a call page, where plain "mute" wording counts too.
enum class Family { browser, app };

// True muted, false not muted, none when the label says nothing about muting. A label offering to
// mute means the microphone is on, unless the button is a checked toggle.
std::optional<bool> isMuted(std::string_view label, std::optional<bool> checked, Family family);
// The label as the word lists hold it: folded without case or accents, trailing hints in
// parentheses cut, trimmed of white space and ".,:", inner white space made single spaces.
std::string normalized(std::string_view label);

// The web clients of the call services (one of them or a subdomain), or a page of a known meeting
// service other than Discord. An address without a host is judged by its whole text.
bool isCallPage(std::string_view address);
// A label ending with a keyboard hint such as "(Ctrl + D)": the microphone button of a browser call
// page whose wording is in none of the lists.
bool looksLikeMeetMicButton(std::string_view label);

}  // namespace corvane::CallMuteLabels
