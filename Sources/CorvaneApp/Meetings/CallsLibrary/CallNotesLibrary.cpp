#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"

#include <QTimer>
#include <algorithm>
#include <exception>
#include <tuple>

#include "Foundation/Log.hpp"
#include "Meetings/MeetingTimeline.hpp"

namespace corvane {

namespace {

std::vector<MeetingVoiceName> sortedNames(std::vector<MeetingVoiceName> names) {
    std::stable_sort(names.begin(), names.end(), [](const MeetingVoiceName& a, const MeetingVoiceName& b) {
        return std::tie(a.voice, a.name, a.isYou) < std::tie(b.voice, b.name, b.isYou);
    });
    return names;
}

}  // namespace

CallNotesLibrary::CallNotesLibrary(MeetingStore store, std::shared_ptr<const MeetingNotesRules> rules, QObject* parent)
    : QObject(parent), store_(std::move(store)), rules_(std::move(rules)) {
    reload();
}

CallNotesLibrary::CallNotesLibrary(std::vector<Call> calls, std::shared_ptr<const MeetingNotesRules> rules,
                                   QObject* parent)
    : QObject(parent), store_(previewRoot), rules_(std::move(rules)), calls_(std::move(calls)) {}

const CallNotesLibrary::Call* CallNotesLibrary::call(const std::string& name) const {
    for (const Call& c : calls_)
        if (c.name() == name) return &c;
    return nullptr;
}

void CallNotesLibrary::reload() {
    if (isPreview()) return;
    std::vector<Call> loaded;
    for (auto& [folder, record] : store_.calls()) loaded.push_back({folder, record, store_.notesPage(folder)});
    if (loaded == calls_) return;
    calls_ = std::move(loaded);
    Q_EMIT callsChanged();
}

void CallNotesLibrary::setNaming(std::optional<std::string> naming) {
    if (naming == naming_) return;
    naming_ = std::move(naming);
    Q_EMIT namingChanged();
}

void CallNotesLibrary::setRenaming(std::optional<Renaming> renaming) {
    if (renaming == renaming_) return;
    renaming_ = std::move(renaming);
    Q_EMIT renamingChanged();
}

void CallNotesLibrary::name(const Call& given, const std::vector<MeetingVoiceName>& givenNames) {
    // Copies: closing the sheet may take away the view that holds the given call and names.
    const Call call = given;
    const std::vector<MeetingVoiceName> names = givenNames;
    setNaming(std::nullopt);
    setRenaming(std::nullopt);
    Call changed = call;
    changed.record.replaceNames(names);
    if (sortedNames(changed.record.names) == sortedNames(call.record.names)) return;

    if (isPreview() && changed.page && rules_) changed.page = rules_->applyNames(*changed.page, changed.record);
    for (Call& listed : calls_)
        if (listed.name() == call.name()) listed = changed;
    Q_EMIT callsChanged();
    if (isPreview()) return;

    if (saveNames_) {
        saveNames_(changed.record.names, call.folder);
    } else {
        try {
            if (!rules_) throw std::runtime_error("no notes rules");
            store_.saveNames(changed.record, call.folder, "", *rules_);
        } catch (const std::exception& error) {
            Log::category("meetings").error(std::string("names: save FAILED: ") + error.what());
        }
    }
    reload();
}

void CallNotesLibrary::check(const Call& given, const WordAnswer& answer) {
    const Call call = given;
    if (isPreview() || !rules_ || !call.page) return;
    try {
        store_.checkWord(answer.best, answer.heard, answer.use, answer.listed, call.folder, call.record, "", *rules_);
    } catch (const std::exception& error) {
        Log::category("meetings").error(std::string("word check: save FAILED: ") + error.what());
    }
    reload();
}

void CallNotesLibrary::setTab(Tab tab) {
    if (tab == tab_) return;
    tab_ = tab;
    Q_EMIT tabChanged();
}

void CallNotesLibrary::showSaid(double at, const Call& call, bool reduceMotion) {
    const int64_t serial = ++serial_;
    const auto entries = MeetingTimeline::entries(call.record, MeetingTimeline::longestShown);
    // The speech turn under that moment, else the last one begun before it.
    std::optional<int64_t> found;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto* speech = std::get_if<MeetingTimeline::Entry::Speech>(&entries[i].value);
        if (!speech || speech->turn.start > at) continue;
        found = static_cast<int64_t>(i);
        if (at <= speech->turn.end) break;
    }
    std::optional<Spotlight> next;
    if (found) next = Spotlight{call.name(), *found, serial, true};
    if (next != spotlight_) {
        spotlight_ = next;
        Q_EMIT spotlightChanged();
    }
    setTab(Tab::transcript);
    if (!found) return;
    QTimer::singleShot(reduceMotion ? 1500 : 1000, this, [this, serial] {
        if (!spotlight_ || spotlight_->serial != serial) return;
        spotlight_.reset();
        Q_EMIT spotlightChanged();
    });
}

}  // namespace corvane
