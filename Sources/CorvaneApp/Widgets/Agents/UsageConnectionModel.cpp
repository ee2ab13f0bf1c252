#include "CorvaneApp/Widgets/Agents/UsageConnectionModel.hpp"

#include <unistd.h>

#include "Foundation/Log.hpp"
#include "Text/Localization.hpp"
#include "Wire/HookBinaryStager.hpp"

namespace corvane {

UsageConnectionModel::UsageConnectionModel(UsageConnection connection, PathSource bridgeBinaryPath, QObject* parent)
    : QObject(parent),
      connection_(std::move(connection)),
      bridgeBinaryPath_(bridgeBinaryPath ? std::move(bridgeBinaryPath) : PathSource([] { return stagedHook(); })),
      state_(connection_.state()) {}

void UsageConnectionModel::setState(UsageConnection::State state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged();
}

UsageConnection::Change UsageConnectionModel::sync(bool wantsUsage) {
    // Without Claude's hooks the sync changes nothing, so the hook tool is not looked for (or
    // staged, which copies and flushes a large file) for nothing.
    std::optional<std::string> path;
    if (connection_.state() != UsageConnection::State::hooksMissing) path = bridgeBinaryPath_();
    auto change = connection_.sync(wantsUsage, path);
    std::optional<std::string> failure;
    if (std::holds_alternative<UsageConnection::Change::Failed>(change.value)) {
        // The message may name the person's files: it stays out of the log.
        Log::category("usage").error("usage connect failed: " + std::string(kPrivate));
        failure = l10n::tr("Claude usage couldn't be connected. Try again in a moment.");
    }
    if (failure != failure_) {
        failure_ = failure;
        emit failureChanged();
    }
    setState(connection_.state());
    return change;
}

std::optional<std::string> UsageConnectionModel::stagedHook(const std::optional<std::filesystem::path>& executable,
                                                            const std::filesystem::path& stagedPlace) {
    auto staged = stagedPlace.empty() ? HookBinaryStager::defaultStagedURL() : stagedPlace;
    auto source = HookBinaryStager::locateSourceHook(executable);
    bool usable = ::access(staged.c_str(), X_OK) == 0;
    if (usable && (!source || !HookBinaryStager::isOutdated(*source, staged))) return staged.string();
    if (!source) return std::nullopt;
    try {
        return HookBinaryStager::stage(*source, staged).string();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace corvane

#include "moc_UsageConnectionModel.cpp"
