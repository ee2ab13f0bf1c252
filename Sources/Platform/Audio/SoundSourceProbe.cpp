/*
 * Connects to a PulseAudio server on a private main loop, asks once for its source list and tells
 * whether a source other than a sink's monitor was listed in time. soundSourceReachable drives the
 * loop itself, and onSource, run from its dispatch, fills the Probe on the stack. A failure at any
 * step reads as false.
 */
#include "Platform/Audio/SoundSourceProbe.hpp"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace corvane::probes {

namespace {

struct Probe {
    bool listed = false;
    int captureSources = 0;
};

void onSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* probe = static_cast<Probe*>(userdata);
    // A non-zero eol ends the list and carries no source; an error, which is negative, ends the
    // wait as well.
    if (eol != 0) {
        probe->listed = true;
        return;
    }
    if (info && info->monitor_of_sink == PA_INVALID_INDEX) ++probe->captureSources;
}

}  // namespace

bool soundSourceReachable(const std::optional<std::string>& server, std::chrono::milliseconds timeout) {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Corvane");
    if (!context) {
        pa_mainloop_free(loop);
        return false;
    }
    Probe probe;
    bool asked = false;
    bool failed = pa_context_connect(context, server ? server->c_str() : nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!failed && !probe.listed) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        auto state = pa_context_get_state(context);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) break;
        if (state == PA_CONTEXT_READY && !asked) {
            if (pa_operation* op = pa_context_get_source_info_list(context, onSource, &probe)) pa_operation_unref(op);
            asked = true;
        }
        // The poll waits at most the time left, so a silent server cannot hold the caller past the
        // deadline.
        if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0)
            break;
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return probe.listed && probe.captureSources > 0;
}

}  // namespace corvane::probes
