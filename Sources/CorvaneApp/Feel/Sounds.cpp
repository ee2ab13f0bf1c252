/*
 * Plays a sound when a moment that has one is announced. react() takes the sound through the
 * level, the file name, the length and the overlap rule, then plays it at once, later or not at
 * all, calling each effect through options_. The default play and length functions share one
 * process-wide cache, whose mutex also guards the libcanberra library and its single context. A
 * waiting sound is dropped if turn_ has moved on by the time its timer fires.
 */
#include "CorvaneApp/Feel/Sounds.hpp"

#include <canberra.h>
#include <dlfcn.h>
#include <sndfile.h>

#include <QPointer>
#include <QTimer>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

#include "CorvaneApp/IslandModel/Moments.hpp"
#include "Foundation/Log.hpp"
#include "Island/Moment.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

const Logger& soundLog() { return Log::category("sound"); }

// In seconds; gives the overlap rule a length to work with when a file cannot be read.
constexpr double missingLength = 0.5;
constexpr std::string_view themeFolder = "/usr/share/sounds/freedesktop/stereo/";

// Each offered needs-you sound is one file of the freedesktop theme.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> themeSounds = {{
    {"Submarine", "message-new-instant"},
    {"Ping", "bell"},
    {"Purr", "message"},
    {"Tink", "dialog-information"},
    {"Glass", "complete"},
    {"Morse", "dialog-warning"},
}};

SoundTraits traits(CorvaneSound sound) { return {std::string(toString(sound)), isImportant(sound), rank(sound)}; }

// The error_code overload makes a missing or unreachable path count as "no file" instead of
// throwing.
bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// libcanberra, opened with the first sound rather than at start: its own libraries (the sound
// cache, the Vorbis decoder, the module loader) are no part of the first frame.
struct Canberra {
    int (*create)(ca_context**) = nullptr;
    int (*changeProps)(ca_context*, ...) = nullptr;
    int (*open)(ca_context*) = nullptr;
    int (*play)(ca_context*, uint32_t, ...) = nullptr;
    int (*destroy)(ca_context*) = nullptr;
};

// Null when the library is missing; tried once. Call with the caches' mutex held.
const Canberra* canberra() {
    // A null result is kept as well, so a library installed while the program runs is not found
    // until the next start.
    static const Canberra* loaded = []() -> const Canberra* {
        // The handle is not closed after a successful load, because the function pointers kept
        // below point into the library.
        void* handle = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            soundLog().error(std::string("libcanberra could not be opened: ") + (why ? why : "not installed"));
            return nullptr;
        }
        static Canberra library;
        library.create = reinterpret_cast<decltype(library.create)>(::dlsym(handle, "ca_context_create"));
        library.changeProps =
            reinterpret_cast<decltype(library.changeProps)>(::dlsym(handle, "ca_context_change_props"));
        library.open = reinterpret_cast<decltype(library.open)>(::dlsym(handle, "ca_context_open"));
        library.play = reinterpret_cast<decltype(library.play)>(::dlsym(handle, "ca_context_play"));
        library.destroy = reinterpret_cast<decltype(library.destroy)>(::dlsym(handle, "ca_context_destroy"));
        // All or nothing: callers test the one returned pointer and need not test each function.
        if (!library.create || !library.changeProps || !library.open || !library.play || !library.destroy) {
            soundLog().error("libcanberra lacks the calls this program plays with");
            return nullptr;
        }
        return &library;
    }();
    return loaded;
}

// Names already played (their file found and accepted by the sound server) and lengths already
// read; both live as long as the process.
struct Caches {
    std::mutex mutex;
    std::map<std::string, std::filesystem::path> loaded;
    std::map<std::string, double> lengths;
    ca_context* context = nullptr;
};

Caches& caches() {
    static Caches instance;
    return instance;
}

// The process's one connection to the sound server, made when first needed and made again after
// a failure. Call with the caches' mutex held.
int openContext(Caches& state) {
    if (state.context) return CA_SUCCESS;
    const Canberra* ca = canberra();
    if (!ca) return CA_ERROR_NOTAVAILABLE;
    ca_context* context = nullptr;
    int status = ca->create(&context);
    if (status != CA_SUCCESS) return status;
    // The property list is key and value pairs ended by a null pointer. It is set before the open,
    // so the connection already carries the program's name.
    ca->changeProps(context, CA_PROP_APPLICATION_NAME, "Corvane", CA_PROP_APPLICATION_ID, "com.corvane.app", nullptr);
    status = ca->open(context);
    if (status != CA_SUCCESS) {
        // The context is stored only after a successful open, so a failure leaves state.context
        // null and the next sound tries again.
        ca->destroy(context);
        return status;
    }
    state.context = context;
    return CA_SUCCESS;
}

int playFile(Caches& state, const std::filesystem::path& file) {
    int status = openContext(state);
    if (status != CA_SUCCESS) return status;
    // Cannot be null here: openContext() succeeds only with a context, and a context is made only
    // once the library has loaded.
    const Canberra* ca = canberra();
    // The call starts the sound and returns without waiting for its end, so the mutex is not held
    // while the sound is heard.
    status = ca->play(state.context, 0, CA_PROP_MEDIA_FILENAME, file.c_str(), CA_PROP_MEDIA_ROLE, "event",
                      CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
    if (status == CA_ERROR_DISCONNECTED || status == CA_ERROR_STATE) {
        // The server went away (restarted, or the session changed): connect again next time.
        ca->destroy(state.context);
        // Null makes the next openContext() build a new context. The sound that met the error is
        // not tried again.
        state.context = nullptr;
    }
    return status;
}

std::optional<double> fileLength(const std::filesystem::path& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound) return std::nullopt;
    sf_close(sound);
    if (info.samplerate <= 0 || info.frames < 0) return std::nullopt;
    // A frame holds one sample for each channel, so the channel count does not matter: 22050
    // frames at 44100 Hz last 0.5 s. The check above rules out a division by zero.
    return static_cast<double>(info.frames) / info.samplerate;
}

}  // namespace

// The default level and choice functions hold `defaults` by reference, so it must outlive this
// object.
Sounds::Sounds(Moments& moments, const DefaultsStore& defaults, Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    if (!options_.level) options_.level = [&defaults] { return level(defaults); };
    if (!options_.needsYouChoice) options_.needsYouChoice = [&defaults] { return needsYouChoice(defaults); };
    if (!options_.clock) options_.clock = [] { return Date::now(); };
    if (!options_.length) options_.length = [](const std::string& name) { return length(name); };
    if (!options_.play) options_.play = [](const std::string& name) { play(name); };
    if (!options_.later)
        options_.later = [this](double seconds, std::function<void()> action) {
            // Rounding up keeps the sound from starting before its slot: 0.2504 s becomes 251 ms.
            // With this object as the timer's context, Qt drops the call if the object is
            // destroyed first.
            QTimer::singleShot(static_cast<int>(std::ceil(seconds * 1000)), this, std::move(action));
        };

    // The listeners hold a guarded pointer, so a moment announced after this object is gone does
    // nothing.
    QPointer<Sounds> self(this);
    for (Moment moment : kAllMoments) {
        auto sound = corvane::sound(moment);
        if (!sound) continue;
        moments.listen(moment, [self, sound = *sound] {
            if (self) self->react(sound);
        });
    }
}

const std::vector<std::string_view>& Sounds::offeredNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list{ownChoice};
        for (const auto& [name, file] : themeSounds) list.push_back(name);
        return list;
    }();
    return names;
}

std::string Sounds::name(CorvaneSound sound, std::string_view needsYouChoice) {
    // The choice affects the needs-you sound alone: with "Ping" stored, that sound yields "Ping"
    // and the others keep their own resource names.
    if (sound != CorvaneSound::needsYou || needsYouChoice == ownChoice) return std::string(resourceName(sound));
    return std::string(needsYouChoice);
}

SoundLevel Sounds::level(const DefaultsStore& defaults) {
    std::optional<bool> legacy;
    // Stays empty when the value is absent or not a boolean, which keeps "never set" distinct from
    // a stored false.
    if (auto value = defaults.value("agents.gateSound"); value && value->is_boolean()) legacy = value->get<bool>();
    return resolveSoundLevel(defaults.string("feel.sounds"), legacy);
}

void Sounds::setLevel(DefaultsStore& defaults, SoundLevel level) {
    defaults.set("feel.sounds", std::string(toString(level)));
}

std::string Sounds::needsYouChoice(const DefaultsStore& defaults) {
    return defaults.string("agents.gateSoundName").value_or(std::string(ownChoice));
}

std::vector<std::filesystem::path> Sounds::ownFolders() {
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    // Two steps up from the program file: /opt/x/bin/app gives /opt/x/share/corvane/sounds. If the
    // link cannot be read the list is empty, and the own sounds then have no file.
    return {program.parent_path().parent_path() / "share" / "corvane" / "sounds"};
}

std::optional<std::filesystem::path> Sounds::url(std::string_view name) {
    for (CorvaneSound sound : kAllCorvaneSounds) {
        if (resourceName(sound) != name) continue;
        for (const auto& folder : ownFolders()) {
            auto file = folder / (std::string(name) + ".wav");
            if (isFile(file)) return file;
        }
        // A known own name ends the search here even when its file is missing; the theme is not
        // tried in its place.
        return std::nullopt;
    }
    for (const auto& [offered, id] : themeSounds) {
        if (offered != name) continue;
        // The path is built from the table's entry, not from the caller's text: "Ping" leads to
        // bell.oga in the theme folder.
        std::filesystem::path file(std::string(themeFolder) + std::string(id) + ".oga");
        if (isFile(file)) return file;
        return std::nullopt;
    }
    return std::nullopt;
}

void Sounds::play(const std::string& name) {
    auto& state = caches();
    // Held throughout, as openContext() and canberra() require.
    std::lock_guard lock(state.mutex);
    if (auto known = state.loaded.find(name); known != state.loaded.end()) {
        playFile(state, known->second);
        return;
    }
    auto file = url(name);
    if (!file) {
        soundLog().error("no sound file for " + name);
        return;
    }
    int status = playFile(state, *file);
    if (status != CA_SUCCESS) {
        soundLog().error("could not load " + name + ": " + std::to_string(status));
        return;
    }
    // Reached only after the sound was accepted, so a name that failed is looked up afresh next
    // time.
    state.loaded.emplace(name, *file);
}

double Sounds::length(const std::string& name) {
    auto& state = caches();
    {
        // The lock covers only the lookup and is released while the file is read, so a slow disk
        // does not hold up play().
        std::lock_guard lock(state.mutex);
        if (auto known = state.lengths.find(name); known != state.lengths.end()) return known->second;
    }
    double seconds = missingLength;
    if (auto file = url(name))
        if (auto read = fileLength(*file)) seconds = *read;
    std::lock_guard lock(state.mutex);
    // If two threads read the same name at once, emplace keeps the first entry and both return it.
    // The fallback length is stored too, so a missing file is not looked for again.
    return state.lengths.emplace(name, seconds).first->second;
}

void Sounds::react(CorvaneSound sound) {
    const auto soundName = std::string(toString(sound));
    const SoundLevel current = options_.level();
    // A sound silenced by the level returns before overlap_ sees it, so it cannot delay or
    // displace an audible one.
    if (!soundLevelPlays(current, traits(sound))) {
        soundLog().debug(soundName + " silent at " + std::string(toString(current)));
        return;
    }
    const std::string file = name(sound, options_.needsYouChoice());
    const Date now = options_.clock();
    const double seconds = options_.length(file);
    const auto decision = overlap_.admit(traits(sound), seconds, now);

    if (std::holds_alternative<SoundOverlap::Now>(decision)) {
        // Advancing the turn also cancels a sound still waiting: if that one took turn 4, this
        // makes it 5, and the timer finds 4 != 5 and returns.
        ++turn_;
        soundLog().notice(soundName + " played \u00b7 " + file);
        options_.play(file);
    } else if (const auto* at = std::get_if<SoundOverlap::At>(&decision)) {
        const int myTurn = ++turn_;
        // Never negative, even if the start the rule gives has already passed.
        const double delay = std::max(0.0, at->start.secondsSince(now));
        char line[160];
        std::snprintf(line, sizeof line, "%s waits %.2fs for the one playing", soundName.c_str(), delay);
        soundLog().notice(line);
        QPointer<Sounds> self(this);
        options_.later(delay, [self, myTurn, soundName, file] {
            // A sound let through meanwhile took this one's place.
            if (!self || self->turn_ != myTurn) return;
            soundLog().notice(soundName + " played after waiting \u00b7 " + file);
            self->options_.play(file);
        });
    } else {
        // turn_ stays as it is, so a sound already waiting still gets played.
        soundLog().notice(soundName + " skipped under a more important sound");
    }
}

}  // namespace corvane
