/*
 * Turns the record of which engine heard a call into JSON and back, and into the wording shown to
 * people. Both names go through `named`, so the engine that heard and the one that was chosen read
 * alike. The two sentences build on `name()` and `chosenName()`, and take the reason through
 * `bare` because their own punctuation follows it.
 */
#include "MeetingStore/MeetingHeardBy.hpp"

#include "Foundation/JsonWriter.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

std::string named(const std::string& engine, const std::optional<std::string>& model) {
    // An empty model counts as none, so "Whisper" with "" gives "Whisper" and not "Whisper ()".
    return model && !model->empty() ? engine + " (" + *model + ")" : engine;
}

// A reason ends a sentence of its own: its closing full stop goes inside the brackets' sentence.
std::string bare(std::string reason) {
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
    // Full stops and blanks go in any mix: "No such file. ." becomes "No such file", and a reason
    // of only such marks becomes empty.
    return reason;
}

}  // namespace

nlohmann::json MeetingHeardBy::toJson() const {
    nlohmann::json object = {{"engine", engine}};
    // An absent model leaves the key out, while an empty one is still written.
    if (model) object["model"] = *model;
    if (fallBack) {
        nlohmann::json from = {{"engine", fallBack->engine}, {"reason", fallBack->reason}};
        if (fallBack->model) from["model"] = *fallBack->model;
        object["fallBack"] = std::move(from);
    }
    return object;
}

MeetingHeardBy MeetingHeardBy::fromJson(const nlohmann::json& object) {
    json::requireObjectValue(object);
    MeetingHeardBy heard;
    heard.engine = json::requireString(object, "engine");
    heard.model = json::optionalString(object, "model");
    if (const auto* from = json::optionalObject(object, "fallBack"))
        heard.fallBack = FallBack{json::requireString(*from, "engine"), json::optionalString(*from, "model"),
                                  json::requireString(*from, "reason")};
    return heard;
}

std::string MeetingHeardBy::name() const { return named(engine, model); }

std::optional<std::string> MeetingHeardBy::chosenName() const {
    if (!fallBack) return std::nullopt;
    return named(fallBack->engine, fallBack->model);
}

std::string MeetingHeardBy::fileLine() const {
    if (!fallBack) return "Heard with " + name() + ".";
    // Dereferencing `chosenName()` relies on the check above: it has a value exactly when
    // `fallBack` has one.
    return "Heard with " + name() + ": the chosen speech model, " + *chosenName() + ", could not be read (" +
           bare(fallBack->reason) + ").";
}

std::optional<std::string> MeetingHeardBy::fallBackSentence() const {
    if (!fallBack) return std::nullopt;
    return l10n::tr("The chosen speech model, %@, could not be read (%@), so %@ heard the words instead.",
                    {*chosenName(), bare(fallBack->reason), name()});
}

}  // namespace corvane
