/*
 * Holds the list of stored calls and what a page shows of it: selection, tab, search hits and
 * short-lived marks. Loads and searches run as jobs that carry a generation number, and a result
 * whose number is no longer the newest is dropped. An edit changes the list in memory first, then
 * goes to a hook or the store, and a reload brings the list back in line with the disk. Calls are
 * matched by folder name throughout, since the list is replaced as a whole. A preview keeps its
 * given calls and neither loads nor writes.
 */
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "CorvaneApp/Services/BlockingWork.hpp"
#include "Foundation/AtomicFile.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "MeetingStore/MeetingTimeline.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

std::string trimmedOfSpacesAndTabs(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // Text of nothing but spaces and tabs has no first character to keep; isBlank() relies on the
    // empty result.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool isBlank(const std::string& search) { return trimmedOfSpacesAndTabs(search).empty(); }

// The calls found among those searched, checked a call at a time so that a newer search stops it.
struct Searched {
    std::string name;
    // Shared with the list, so the job can read it while the list moves on. Null when the call has
    // not been worked out since its last change.
    std::shared_ptr<const CallNotesLibrary::Worked> worked;
};

}  // namespace

CallNotesLibrary::Worked CallNotesLibrary::Worked::of(const MeetingRecord& record,
                                                      const std::optional<std::string>& page) {
    return Worked{CallPeople::Heard::of(record), CallsLibraryRules::searchText(record, page)};
}

CallNotesLibrary::CallNotesLibrary(MeetingStore store, Services services, QObject* parent)
    : QObject(parent), store_(std::move(store)), services_(std::move(services)) {}

CallNotesLibrary::CallNotesLibrary(Preview preview, Services services, QObject* parent)
    : QObject(parent), store_(MeetingStore::previewing()), services_(std::move(services)) {
    // The fields are set directly here, not through the setters, which would emit signals and
    // start searches while the object is still being built.
    calls_ = std::move(preview.calls);
    // The preview's canned calls are few and short: worked out here, and searched at once.
    for (auto& call : calls_) call.kept.worked = std::make_shared<const Worked>(Worked::of(call.record, call.page));
    tab_ = preview.tab;
    search_ = std::move(preview.search);
    dropping_ = preview.dropping;
    loaded_ = true;
    const auto hand = preview.hand;
    takeNotes_ = TakeNotes{[hand] { return hand; }, [] {}};
    recordings_ = Recordings{[reading = preview.reading] { return reading; }, [](const fs::path&) { return true; },
                             [] {}, [](const fs::path&) {}, [] {}};
    offering_ = Offering{
        [offers = preview.offers](const Call& call) {
            return offers ? *offers : CallNotesOffers::of(call.record, call.page, CallNotesOffers::Online::none());
        },
        [](const Call&, std::function<void(RedoOutcome)> done) { done(RedoOutcome::written); }};
    // The marks below all belong to the first call, so an empty preview has nothing to put them
    // on.
    if (calls_.empty()) return;
    const Call& first = calls_.front();
    if (preview.spotlightAt) {
        const auto entries = MeetingTimeline::entries(first.record, MeetingTimeline::longestShown);
        if (auto index = MeetingTimeline::spoken(*preview.spotlightAt, entries))
            spotlight_ = Spotlight{first.name(), *index, 0, true};
    }
    if (preview.naming) naming_ = first.name();
    if (preview.renamingAt) renaming_ = Renaming{first.name(), static_cast<int64_t>(*preview.renamingAt)};
    if (preview.copied) copied_ = Copied{first.name(), tab_};
    if (preview.redone) redone_ = Redone{first.name(), *preview.redone};
    if (preview.live) {
        // The library owns this live call; live_ holds only a plain pointer to it.
        previewLive_ =
            std::make_unique<CallNotesLive>(first.record, first.folder, std::nullopt, std::move(preview.hearing));
        live_ = Live{previewLive_.get(), [](bool) {}, [] { return false; }};
    }
}

CallNotesLibrary::~CallNotesLibrary() {
    // Whatever load is still reading stops at its next folder.
    latest_->store(0);
}

bool CallNotesLibrary::isPreview() const {
    return store_.preview || store_.root == fs::path(MeetingStore::previewRoot);
}

// MARK: observed fields

void CallNotesLibrary::setCalls(std::vector<Call> calls) {
    // Compared before anything is assigned, so a reload that finds nothing new sends no signal and
    // starts no search.
    if (calls == calls_) {
        // The same calls: what a fresh load worked out stands in for what the old copies kept.
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].kept.worked) calls_[i].kept = std::move(calls[i].kept);
        return;
    }
    calls_ = std::move(calls);
    // Raises the search generation as well, so hits still being gathered from the old list are
    // dropped.
    startSearch();
    emit callsChanged();
}

void CallNotesLibrary::setLoaded() {
    if (loaded_) return;
    loaded_ = true;
    emit loadedChanged();
}

void CallNotesLibrary::setSelection(const std::optional<std::string>& folderName) {
    if (folderName == selection_) return;
    selection_ = folderName;
    emit selectionChanged();
}

void CallNotesLibrary::setTab(Tab tab) {
    if (tab == tab_) return;
    tab_ = tab;
    emit tabChanged();
}

void CallNotesLibrary::setSearch(const std::string& search) {
    if (search == search_) return;
    search_ = search;
    emit searchChanged();
    // Until this search ends, the hits of the last finished one still decide what is shown;
    // searched() tells the two states apart.
    startSearch();
}

void CallNotesLibrary::startSearch() {
    // Raised before the early return, so that clearing the search also discards one still running.
    const uint64_t generation = ++*searchGeneration_;
    if (isBlank(search_) || isPreview()) return;
    auto needles = CallsCard::queryNeedles(search_);
    // Typing on narrows the search: only the last hits can still be found.
    const bool narrower = searchedFor_ && CallsCard::narrows(needles, CallsCard::queryNeedles(*searchedFor_));
    std::vector<Searched> searched;
    for (const auto& call : calls_) {
        if (narrower && std::find(hits_.begin(), hits_.end(), call.name()) == hits_.end()) continue;
        searched.push_back(Searched{call.name(), call.kept.worked});
    }
    // A call changed in memory and not worked out again yet has its texts folded with the search.
    std::vector<std::pair<std::string, std::pair<MeetingRecord, std::optional<std::string>>>> unworked;
    // The job gets its own copies of these records and pages instead of reading calls_, which may
    // change meanwhile. Calls that are already worked out are left out, which spares copying their
    // records.
    for (const auto& call : calls_)
        if (!call.kept.worked &&
            std::any_of(searched.begin(), searched.end(), [&](const Searched& s) { return s.name == call.name(); }))
            unworked.push_back({call.name(), {call.record, call.page}});
    using Found = std::optional<std::vector<std::string>>;
    // The job answers with no value when it was overtaken, and with an empty list when it finished
    // and nothing matched; only the second may replace the hits.
    BlockingWork::run(
        this,
        [searched = std::move(searched), unworked = std::move(unworked), needles = std::move(needles),
         latest = searchGeneration_, generation]() -> Found {
            std::vector<std::string> found;
            for (const auto& call : searched) {
                // A newer search started: this one's hits would never be shown.
                if (latest->load() != generation) return std::nullopt;
                CallsCard::SearchText folded;
                const CallsCard::SearchText* text = call.worked ? &call.worked->search : nullptr;
                // Folded for this search only: the result is not kept in the list, which workOut()
                // fills.
                if (!text) {
                    for (const auto& [name, content] : unworked)
                        if (name == call.name) folded = CallsLibraryRules::searchText(content.first, content.second);
                    text = &folded;
                }
                if (CallsCard::matches(needles, *text)) found.push_back(call.name);
            }
            return found;
        },
        [this, generation, query = search_](Found found) {
            // Checked again here because a newer search can start after the job's last look at the
            // number.
            if (!found || generation != searchGeneration_->load()) return;
            // Query and hits change together: the next search narrows from this pair, and
            // narrowing from hits of another query would lose calls.
            searchedFor_ = query;
            hits_ = std::move(*found);
            ++searchesPublished_;
            emit shownChanged();
        });
}

void CallNotesLibrary::raiseSearchRequest() {
    // A count, not a flag, so that two requests in a row are two distinct changes.
    ++searchRequest_;
    emit searchRequestChanged();
}

void CallNotesLibrary::setNaming(const std::optional<std::string>& folderName) {
    if (folderName == naming_) return;
    naming_ = folderName;
    emit namingChanged();
}

void CallNotesLibrary::setRenaming(const std::optional<Renaming>& renaming) {
    if (renaming == renaming_) return;
    renaming_ = renaming;
    emit renamingChanged();
}

void CallNotesLibrary::setDropping(const std::optional<Dropping>& dropping) {
    if (dropping == dropping_) return;
    dropping_ = dropping;
    emit droppingChanged();
}

void CallNotesLibrary::setSpotlight(const std::optional<Spotlight>& spotlight) {
    if (spotlight == spotlight_) return;
    spotlight_ = spotlight;
    emit spotlightChanged();
}

void CallNotesLibrary::setCopied(const std::optional<Copied>& copied) {
    if (copied == copied_) return;
    copied_ = copied;
    emit copiedChanged();
}

void CallNotesLibrary::setRedoing(const std::optional<std::string>& redoing) {
    if (redoing == redoing_) return;
    redoing_ = redoing;
    emit redoingChanged();
}

void CallNotesLibrary::setRedone(const std::optional<Redone>& redone) {
    if (redone == redone_) return;
    redone_ = redone;
    emit redoneChanged();
}

void CallNotesLibrary::setRecordings(std::optional<Recordings> hook) {
    recordings_ = std::move(hook);
    // Emitted on every call, since the hooks are functions and cannot be compared with the earlier
    // ones.
    emit readingChanged();
}

void CallNotesLibrary::setLive(std::optional<Live> hook) {
    // The connections to the previous live call go first; otherwise its changes would still be
    // reported here after it was replaced.
    for (const auto& connection : liveConnections_) disconnect(connection);
    liveConnections_.clear();
    live_ = std::move(hook);
    if (live_ && live_->call) {
        CallNotesLive* call = live_->call;
        liveConnections_.push_back(connect(call, &CallNotesLive::recordChanged, this, &CallNotesLibrary::liveChanged));
        liveConnections_.push_back(connect(call, &CallNotesLive::folderChanged, this, &CallNotesLibrary::liveChanged));
        liveConnections_.push_back(connect(call, &CallNotesLive::outcomeChanged, this, &CallNotesLibrary::liveChanged));
        // The words being heard now are drawn under the live transcript.
        liveConnections_.push_back(connect(call, &CallNotesLive::hearingChanged, this, &CallNotesLibrary::liveChanged));
    }
    // Also sent when the hook is taken away, so that views drop the live copy.
    emit liveChanged();
}

// MARK: loading

void CallNotesLibrary::reload(const std::optional<std::string>& selecting, std::optional<double> saidAt,
                              bool reduceMotion) {
    if (isPreview()) return;
    if (selecting) {
        // Chosen before the load ends. Until the call is in the list, selected() falls back to the
        // first call shown.
        setSelection(*selecting);
        setTab(saidAt ? Tab::transcript : Tab::notes);
        // The line can be looked up only once the call's record is there, so the moment waits for
        // published().
        if (saidAt) pendingMoment_ = Moment{*selecting, *saidAt, reduceMotion};
        // A call asked for by name overrides an earlier wish for the newest one that is still
        // waiting.
        pendingNewest_ = false;
    }
    // The number is kept twice: latest_ is read by the job, generation_ by the callback. If load 3
    // is reading when load 4 starts, it stops at its next folder; if it had already finished, the
    // callback drops its list.
    const uint64_t generation = ++generation_;
    latest_->store(generation);
    using Found = std::pair<std::vector<Call>, std::vector<std::string>>;
    using Listing = std::optional<Found>;
    BlockingWork::run(
        this,
        [store = store_, latest = latest_, generation, readPage = services_.readPage]() -> Listing {
            std::vector<Call> calls;
            for (auto& [folder, record] : store.calls()) {
                // A newer load has started: what this one would find is not shown anyway.
                if (latest->load() != generation) return std::nullopt;
                auto page = readPage ? readPage(store, folder) : store.notesPage(folder);
                Call call{folder, std::move(record), std::move(page)};
                // Worked out as part of the load, so searches and the list of people need not go
                // through every record again.
                call.kept.worked = std::make_shared<const Worked>(Worked::of(call.record, call.page));
                calls.push_back(std::move(call));
            }
            std::vector<std::string> unreadable;
            for (const auto& folder : store.unreadableFolders()) unreadable.push_back(folder.filename().string());
            return Found{std::move(calls), std::move(unreadable)};
        },
        [this, generation](Listing found) {
            // Counts loads that were overtaken too, hence before the check.
            ++finished_;
            if (generation != generation_ || !found) return;
            // One notice for the list, whichever of its two parts changed.
            const bool onlyUnreadable = unreadable_ != found->second && found->first == calls_;
            // Set before published(), whose signals may make a view read both parts.
            // onlyUnreadable was taken above because it needs the old values; in that case
            // setCalls() stays silent and the notice is sent below.
            unreadable_ = std::move(found->second);
            published(std::move(found->first));
            if (onlyUnreadable) emit callsChanged();
        });
}

void CallNotesLibrary::published(std::vector<Call> calls) {
    setCalls(std::move(calls));
    setLoaded();
    if (pendingNewest_) {
        pendingNewest_ = false;
        // A selection made while the load was running wins over the waiting wish. With no calls
        // the selection stays empty.
        if (!selection_)
            setSelection(calls_.empty() ? std::nullopt : std::optional<std::string>(calls_.front().name()));
    }
    if (pendingMoment_) {
        const Moment moment = std::move(*pendingMoment_);
        // Cleared whether or not the call is found, so a moment in a call that is not in the list
        // does not come up again with a later load.
        pendingMoment_.reset();
        auto found = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.name() == moment.call; });
        if (found != calls_.end()) showSaid(moment.time, *found, moment.reduceMotion);
    }
}

void CallNotesLibrary::reloadOnNewest() {
    // Cleared first because published() takes the front of the list only when nothing is selected.
    // The reload() below gets no arguments and so leaves these settings alone.
    setSelection(std::nullopt);
    setTab(Tab::notes);
    pendingMoment_.reset();
    pendingNewest_ = true;
    reload();
}

bool CallNotesLibrary::isShown(const Call& call) const {
    if (isBlank(search_)) return true;
    // A preview runs no search jobs, so each call is matched on the spot.
    if (isPreview()) return matches(search_, call);
    // Before the first search has ended there are no hits to go by, and an empty list would look
    // like a search that found nothing.
    if (!searchedFor_) return true;
    return std::find(hits_.begin(), hits_.end(), call.name()) != hits_.end();
}

std::vector<CallNotesLibrary::Call> CallNotesLibrary::shown() const {
    if (isBlank(search_)) return calls_;
    std::vector<Call> found;
    for (const auto& call : calls_)
        if (isShown(call)) found.push_back(call);
    return found;
}

bool CallNotesLibrary::searched() const {
    return isBlank(search_) || isPreview() || (searchedFor_ && *searchedFor_ == search_);
}

// Only the chosen call is copied: a long call's record is large, and every view asks for it.
std::optional<CallNotesLibrary::Call> CallNotesLibrary::selected() const {
    const Call* first = nullptr;
    for (const auto& call : calls_) {
        if (!isShown(call)) continue;
        // The selection counts only while the search shows it. With B selected and only A and C
        // shown the answer is A, and B comes back when the search is cleared, as selection_ itself
        // is not touched.
        if (selection_ && call.name() == *selection_) return call;
        if (!first) first = &call;
    }
    if (!first) return std::nullopt;
    return *first;
}

CallNotesLibrary::Call CallNotesLibrary::current(const Call& call) const {
    if (!live_ || !live_->call) return call;
    const auto& folder = live_->call->folder();
    const auto& record = live_->call->record();
    if (!folder || folder->filename().string() != call.name() || !record) return call;
    // While either copy is unended the live one is newer; once both ended the stored one carries
    // the names and spellings applied after the call.
    if (record->endedAt && call.record.endedAt) return call;
    // Only the record is the live one; folder and page stay those of the list. What was worked out
    // for the stored record is not carried over, so heard() reads the live lines afresh.
    return Call{call.folder, *record, call.page};
}

bool CallNotesLibrary::isLive(const Call& call) const {
    // The stage is judged from the live record, not the listed one, which may lag behind it.
    if (!live_ || !live_->call) return false;
    const auto& folder = live_->call->folder();
    const auto& record = live_->call->record();
    if (!folder || folder->filename().string() != call.name() || !record) return false;
    return CallLive::stage(*record, false, live_->call->outcome()).isLive();
}

std::optional<RecordingReading> CallNotesLibrary::reading() const {
    if (!recordings_ || !recordings_->reading) return std::nullopt;
    return recordings_->reading();
}

bool CallNotesLibrary::isRead(const Call& call) const {
    const auto now = reading();
    return now && now->folder && now->folder->filename().string() == call.name();
}

std::unique_ptr<IslandClock::Task> CallNotesLibrary::after(double seconds, std::function<void()> callback) {
    // Without a clock the callback never runs, so a mark that counts on it stays until something
    // else replaces it.
    if (!services_.clock) return nullptr;
    return services_.clock->after(seconds, std::move(callback));
}

void CallNotesLibrary::showSaid(double at, const Call& call, bool reduceMotion) {
    fading_.reset();
    // Each spotlight gets its own number, so the same line shown twice is two spotlights and the
    // first one's timer cannot end the second.
    const int64_t serial = ++spotlights_;
    const auto entries = MeetingTimeline::entries(call.record, MeetingTimeline::longestShown);
    const auto index = MeetingTimeline::spoken(at, entries);
    // When no line belongs to that time, an older spotlight is removed instead of being left on
    // the wrong place. The transcript is opened either way.
    setSpotlight(index ? std::optional<Spotlight>(Spotlight{call.name(), *index, serial, true}) : std::nullopt);
    setTab(Tab::transcript);
    if (!index) return;
    fading_ = after(reduceMotion ? calmSpotlight : litSpotlight, [this, serial, reduceMotion] {
        if (!spotlight_ || spotlight_->serial != serial) return;
        // With reduced motion the spotlight goes in one step; otherwise it is first dimmed and
        // then removed.
        if (reduceMotion) {
            setSpotlight(std::nullopt);
            return;
        }
        unlight(serial);
    });
}

void CallNotesLibrary::unlight(int64_t serial) {
    // Needs a spotlight to be set: the caller has just checked that it is there and has this
    // number.
    auto dimmed = *spotlight_;
    dimmed.lit = false;
    setSpotlight(dimmed);
    // Gone once the un-light has settled, as the island's closing motion does.
    fading_ = after(motionDuration(Motion::close, false), [this, serial] {
        if (spotlight_ && spotlight_->serial == serial) setSpotlight(std::nullopt);
    });
}

// MARK: edits and actions

void CallNotesLibrary::replaceCall(const Call& call) {
    // Edited as a copy, so that setCalls() can compare it with the old list and emit only for a
    // real change.
    auto list = calls_;
    auto found = std::find_if(list.begin(), list.end(), [&](const Call& c) { return c.name() == call.name(); });
    if (found == list.end()) return;
    // Saved now because the assignment below overwrites it with whatever the given call carries,
    // often nothing.
    auto kept = found->kept;
    *found = call;
    // New names leave the lines as they were, and with them who spoke: that stands until the call
    // is worked out again.
    if (!found->kept.worked && kept.worked &&
        found->record.segments == calls_[size_t(found - list.begin())].record.segments)
        found->kept = kept;
    // Copied before the list is moved away, since found points into it.
    const Call changed = *found;
    setCalls(std::move(list));
    if (!isPreview()) workOut(changed);
}

void CallNotesLibrary::workOut(const Call& call) {
    BlockingWork::run(
        this, [record = call.record, page = call.page] { return Worked::of(record, page); },
        [this, call](Worked worked) {
            auto found =
                std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.name() == call.name(); });
            // The call may have been removed or edited again while the job ran; the result then
            // describes an older state and is dropped.
            if (found == calls_.end() || found->record != call.record || found->page != call.page) return;
            found->kept.worked = std::make_shared<const Worked>(std::move(worked));
            // Hits found with the earlier text may no longer hold, so the search runs again with
            // the new one.
            startSearch();
            emit callsChanged();
        });
}

CallPeople::Heard CallNotesLibrary::heard(const Call& call) {
    // A call not worked out yet is counted here at once, which takes longer for a long record but
    // gives an answer without waiting.
    return call.kept.worked ? call.kept.worked->heard : CallPeople::Heard::of(call.record);
}

std::vector<CallPeople::Person> CallNotesLibrary::people(const Call& call) {
    return CallPeople::people(call.record, heard(call));
}

void CallNotesLibrary::name(const Call& given, const std::vector<MeetingVoiceName>& names) {
    // A copy: the caller's call may be an element of the list this edit replaces.
    const Call call = given;
    setNaming(std::nullopt);
    setRenaming(std::nullopt);
    auto record = call.record;
    record.replaceNames(names);
    // Compared in sorted order, so the same names in another sequence count as no change and
    // nothing is written.
    if (sorted(record.names) == sorted(call.record.names)) return;
    auto page = call.page;
    // Only a preview has its page rewritten here. Otherwise the old page stands beside the new
    // names until the reload reads it again.
    if (isPreview() && page && services_.rules) page = services_.rules->applyNames(*page, record);
    replaceCall(Call{call.folder, record, page});
    if (isPreview()) return;
    // With this hook set, the library does not write to the store itself. The hook gets just the
    // names given, while saveNames() gets the whole changed record.
    if (saveNames_) {
        saveNames_(call.folder, names);
    } else if (services_.rules) {
        // A failure is left to the reload, which shows what is on disk.
        try {
            store_.saveNames(record, call.folder, services_.calendar.timeZone, *services_.rules);
        } catch (const FileError&) {
        } catch (const std::filesystem::filesystem_error&) {
        }
    }
    reload();
}

void CallNotesLibrary::check(const Call& given, const WordAnswer& answer) {
    const Call call = given;
    const bool listed =
        std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) { return c.name() == call.name(); });
    // This is only the immediate display. A call that is not listed or has no page skips it, and
    // the answer is still handed on below.
    if (listed && call.page && services_.rules) {
        auto record = call.record;
        if (answer.use) {
            auto forms = answer.heard;
            // The spelling listed so far becomes one more form to replace when it differs from the
            // chosen one. With best "Kubernetes", listed "Cubernetes" and heard "cooper netties",
            // both latter forms go in; if the listed one were "Kubernetes" too, only the heard
            // form would.
            if (answer.listed && *answer.listed != answer.best) forms.push_back(*answer.listed);
            services_.rules->useWord(answer.best, forms, record);
        }
        // The page takes the answer either way, whereas the record above changes only when the
        // word is used.
        auto page = services_.rules->answer(*call.page, answer.best, answer.heard, answer.use, answer.listed);
        replaceCall(Call{call.folder, std::move(record), std::move(page)});
    }
    if (isPreview()) return;
    if (checkWord_) {
        checkWord_(call.folder, answer);
    } else if (services_.rules) {
        try {
            store_.checkWord(answer.best, answer.heard, answer.use, answer.listed, call.folder, std::nullopt,
                             services_.calendar.timeZone, *services_.rules);
        } catch (const FileError&) {
        } catch (const std::filesystem::filesystem_error&) {
        }
    }
    reload();
}

void CallNotesLibrary::copy(const Call& call) {
    // The transcript is made from the record, the notes are the stored page. A call without a page
    // gives empty text, and then there is neither a copy nor a mark.
    const std::string text = tab_ == Tab::transcript ? markdownTranscript(call.record, services_.calendar)
                                                     : call.page.value_or(std::string());
    if (text.empty()) return;
    if (services_.copy) services_.copy(text, FormattedCopy::fromMarkdown(text));
    const Copied mark{call.name(), tab_};
    setCopied(mark);
    if (services_.announce) services_.announce(l10n::tr("Copied"));
    copiedEnds_ = after(copiedFor, [this, mark] {
        // Compared with the mark of this copy, so that a timer from an earlier copy does not clear
        // the mark of another call or tab.
        if (copied_ == mark) setCopied(std::nullopt);
    });
}

bool CallNotesLibrary::justCopied(const Call& call) const {
    // The tab has to match as well: after copying the notes, the transcript tab does not claim to
    // have been copied.
    return copied_ && copied_->call == call.name() && copied_->tab == tab_;
}

fs::path CallNotesLibrary::revealed(const Call& call) const {
    const auto file = call.folder / (tab_ == Tab::transcript ? MeetingStore::transcriptName : MeetingStore::notesName);
    std::error_code error;
    // A file that is missing or cannot be checked leads to the call's folder instead; with the
    // error code given, the check reports failure without throwing.
    return fs::exists(file, error) ? file : call.folder;
}

void CallNotesLibrary::revealFolder(const std::string& name) {
    // Accepts a single folder name only: "a/b" or ".." would lead out of the direct children of
    // the store's root.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return;
    if (services_.reveal) services_.reveal(store_.root / name);
}

void CallNotesLibrary::reveal(const Call& call) {
    if (services_.reveal) services_.reveal(revealed(call));
}

void CallNotesLibrary::redo(const Call& call) {
    // One rewrite at a time: redoing_ is shared with writeAgain(), so each of the two also blocks
    // the other.
    if (!offering_ || redoing_) return;
    const auto offers = offering_->offers ? offering_->offers(call) : CallNotesOffers{};
    if (offers.redo != CallNotesOffers::Redo::rewritesOnline) return;
    rewrite(call, *offering_);
}

void CallNotesLibrary::rewrite(const Call& call, const Offering& offering) {
    setRedoing(call.name());
    setRedone(std::nullopt);
    // Nobody would ever report an end, so the mark just set is taken back; left in place, it would
    // block every later rewrite.
    if (!offering.redo) {
        setRedoing(std::nullopt);
        return;
    }
    // The answer may come after the library is gone; the guarded pointer is then null and the
    // answer is ignored.
    QPointer<CallNotesLibrary> self(this);
    offering.redo(call, [self, name = call.name()](RedoOutcome outcome) {
        if (!self) return;
        self->setRedoing(std::nullopt);
        if (auto said = CallsLibraryRules::redoneSentence(outcome)) self->setRedone(Redone{name, *said});
        // Only this outcome reloads, to bring in the new page; the others leave the list as it is.
        if (outcome == RedoOutcome::written) self->reload();
    });
}

void CallNotesLibrary::stopWriting(const Call& call) {
    // The stop hook is called only for a call whose notes are being written, and may be unset.
    if (isWriting(call) && notesWriting_.stop) notesWriting_.stop(call.folder);
}

void CallNotesLibrary::writeAgain(const Call& call) {
    if (!writeAgain_ || redoing_) return;
    setRedoing(call.name());
    setRedone(std::nullopt);
    QPointer<CallNotesLibrary> self(this);
    writeAgain_(call.folder, [self, name = call.name()] {
        if (!self) return;
        // Cleared only if the mark still names this call, so that a late answer does not end the
        // mark of another one.
        if (self->redoing_ == name) self->setRedoing(std::nullopt);
        // This callback brings no outcome, so the list is read again in any case.
        self->reload();
    });
}

// MARK: rules

bool CallNotesLibrary::matches(std::string_view search, const Call& call) {
    return CallsLibraryRules::matches(search, call.record, call.page);
}

std::vector<CallNotesLibrary::DayGroup> CallNotesLibrary::days(const std::vector<Call>& calls, Date now,
                                                               const CallsCard::Calendar& calendar) {
    std::vector<Date> starts;
    starts.reserve(calls.size());
    for (const auto& call : calls) starts.push_back(call.record.startedAt);
    std::vector<DayGroup> groups;
    for (auto& group : CallsLibraryRules::days(starts, now, calendar)) {
        DayGroup day{group.day, std::move(group.heading), {}};
        // The groups hold positions in starts, which has the order of calls: a group with 0 and 2
        // receives calls[0] and calls[2].
        for (size_t index : group.calls) day.calls.push_back(calls[index]);
        groups.push_back(std::move(day));
    }
    return groups;
}

std::string CallNotesLibrary::markdownTranscript(const MeetingRecord& record, const CallsCard::Calendar& calendar) {
    return CallsLibraryRules::markdownTranscript(record, calendar, l10n::currentLanguage());
}

// MARK: CallsPage

void CallsPage::show(const std::optional<fs::path>& folder) {
    if (folder) {
        library_->reload(folder->filename().string());
    } else {
        library_->reloadOnNewest();
    }
    // Opened last, so that the page comes up with selection and tab already set.
    if (open) open();
}

void CallsPage::show(const fs::path& folder, CallNotesLibrary::Tab tab) {
    library_->reload(folder.filename().string());
    // Has to follow reload(), which switches to the notes when it is given a call without a
    // moment; the other way round, a wish for the transcript would be lost.
    library_->setTab(tab);
    if (open) open();
}

}  // namespace corvane

#include "moc_CallNotesLibrary.cpp"
