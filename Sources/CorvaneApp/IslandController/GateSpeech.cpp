/*
 * Speaks sentences through speech-dispatcher, whose library is loaded at run time, so the program
 * also starts where it is not installed. The first speak() loads the library and opens a
 * connection that later sentences reuse and the destructor closes. If either fails, the sink logs
 * one notice and stays silent from then on.
 */
#include "CorvaneApp/IslandController/GateSpeech.hpp"

#include <dlfcn.h>
#include <libspeechd.h>

#include <mutex>

#include "Foundation/Log.hpp"

namespace corvane {

namespace {

// speech-dispatcher's client library, opened the first time a waiting request is spoken: most
// runs never speak one, and start-up need not load it.
struct SpeechDispatcherLibrary {
    SPDConnection* (*open)(const char*, const char*, const char*, SPDConnectionMode) = nullptr;
    int (*say)(SPDConnection*, SPDPriority, const char*) = nullptr;
    void (*close)(SPDConnection*) = nullptr;

    static const SpeechDispatcherLibrary* get() {
        static std::once_flag once;
        static SpeechDispatcherLibrary library;
        static bool loaded = false;
        // Runs once per process, so a failed load is remembered and not tried again.
        std::call_once(once, [] {
            void* handle = ::dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
            if (!handle) return;
            library.open = reinterpret_cast<decltype(library.open)>(::dlsym(handle, "spd_open"));
            library.say = reinterpret_cast<decltype(library.say)>(::dlsym(handle, "spd_say"));
            library.close = reinterpret_cast<decltype(library.close)>(::dlsym(handle, "spd_close"));
            // A library that lacks one of the three functions counts as not loaded, so callers
            // need no check per pointer.
            loaded = library.open && library.say && library.close;
        });
        return loaded ? &library : nullptr;
    }
};

class SpeechDispatcherSink final : public SpeechSink {
public:
    ~SpeechDispatcherSink() override {
        // A connection exists only if library_ was found, so library_ needs no check here or in
        // speak().
        if (connection_) library_->close(connection_);
    }

    void speak(const std::string& text) override {
        if (!connection_ && !failed_) {
            library_ = SpeechDispatcherLibrary::get();
            connection_ = library_ ? library_->open("Corvane", "island", nullptr, SPD_MODE_SINGLE) : nullptr;
            // Said once: the sentence itself is never logged.
            if (!connection_) {
                // Stops later sentences from trying again and repeating the notice.
                failed_ = true;
                Log::app().notice(
                    library_ ? "speech-dispatcher is not reachable; waiting requests are not spoken"
                             : "speech-dispatcher's library is not installed; waiting requests are not spoken");
            }
        }
        if (connection_) library_->say(connection_, SPD_IMPORTANT, text.c_str());
    }

private:
    const SpeechDispatcherLibrary* library_ = nullptr;
    SPDConnection* connection_ = nullptr;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<SpeechSink> SpeechSink::speechDispatcher() { return std::make_unique<SpeechDispatcherSink>(); }

}  // namespace corvane
