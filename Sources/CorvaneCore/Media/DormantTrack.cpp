/*
 * Writes the remembered track as compact JSON and reads it back. The two directions must agree on
 * the keys and on the shift of the time origin; reading gives a complete track or none, never a
 * partly filled one.
 */
#include "Media/DormantTrack.hpp"

#include "Foundation/JsonWriter.hpp"

namespace corvane {

std::string DormantTrack::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    object["player"] = std::string(toString(player));
    object["title"] = title;
    object["artist"] = artist;
    if (artworkURL) object["artworkURL"] = *artworkURL;
    // Stored seconds count from 2001, so 978307260 is written as 60; fromJson() adds the same
    // constant back.
    object["since"] = since.secondsSince1970 - kSecondsFrom1970To2001;
    if (appId) object["desktopEntry"] = *appId;
    return writeJson(object, kCompactSorted);
}

std::optional<DormantTrack> DormantTrack::fromJson(std::string_view text) {
    const auto parsed = parseJson(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    try {
        const auto player = parseMediaPlayerKind(json::requireString(*parsed, "player"));
        // An unknown player rejects the whole object instead of falling back to the struct's
        // default player.
        if (!player) return std::nullopt;
        DormantTrack track;
        track.player = *player;
        track.title = json::requireString(*parsed, "title");
        track.artist = json::requireString(*parsed, "artist");
        track.artworkURL = json::optionalString(*parsed, "artworkURL");
        track.since = Date{json::requireNumber(*parsed, "since") + kSecondsFrom1970To2001};
        track.appId = json::optionalString(*parsed, "desktopEntry");
        return track;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace corvane
