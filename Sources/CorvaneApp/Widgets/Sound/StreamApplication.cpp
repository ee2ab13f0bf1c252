#include "CorvaneApp/Widgets/Sound/StreamApplication.hpp"

#include "Audio/AppMix.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

bool sameName(const std::string& a, const std::string& b) { return text::folded(a) == text::folded(b); }

// Whether a stream of process `own` is the sound of `owner`, an application above it.
bool speaksFor(const RunningApp& owner, const RunningApp& own, const StreamClaim& stream) {
    // Nothing said of its own: the application it runs under is all there is to go by.
    if (stream.appName.empty() && (!stream.appId || stream.appId->empty())) return true;
    if (own.id == owner.id) return true;
    if (stream.appId && !stream.appId->empty() && !AppMix::owningAppIds(*stream.appId, {owner.id}).empty()) return true;
    return !stream.appName.empty() && (sameName(stream.appName, owner.name) || sameName(stream.appName, owner.id));
}

RunningApp ofProcess(RunningApp app, pid_t pid) {
    app.pid = pid;
    app.regular = true;
    return app;
}

}  // namespace

std::optional<RunningApp> applicationOfStream(const StreamClaim& stream, RunningApplications& running) {
    if (stream.pid <= 0) return std::nullopt;
    // Only the person's own processes are read at all; another user's tells nothing.
    const std::optional<RunningApp> own = running.ofProcess(stream.pid);
    if (!own) return std::nullopt;
    if (own->regular) return own;
    const std::optional<RunningApp> owner = ownerOfProcess(stream.pid, stream.appId, running);
    if (owner && owner->regular && speaksFor(*owner, *own, stream)) return owner;

    // An application of its own, though it has no window.
    if (AppMix::isSystemProcess(own->id)) return std::nullopt;
    const bool hasId = stream.appId && !stream.appId->empty();
    if (hasId)
        if (auto entry = running.installedWithId(*stream.appId)) return ofProcess(*entry, stream.pid);
    if (!stream.appName.empty())
        if (auto entry = running.installedNamed(stream.appName)) return ofProcess(*entry, stream.pid);
    if (auto entry = running.installedWithId(own->id)) return ofProcess(*entry, stream.pid);
    if (hasId || !stream.appName.empty()) {
        const std::string name = stream.appName.empty() ? *stream.appId : stream.appName;
        return RunningApp{stream.pid, hasId ? *stream.appId : name, name, "", true};
    }
    return ofProcess(*own, stream.pid);
}

}  // namespace corvane
