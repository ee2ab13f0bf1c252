/*
 * Turns one piece of the Notes tab into the widget that shows it. make tries the variant's
 * alternatives in turn, gives the new widget the caller's parent, and returns null where there is
 * nothing to show. The online redo button is added in two places, under the no-model page and in
 * the closing block, both only when the offers say rewritesOnline. Which topics are open is kept
 * outside the widgets, in a store fetched for the library, so a rebuilt block can start from it.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesPageBlocks.hpp"

#include "CorvaneApp/Meetings/CallsPage/CallNotesCard.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesClosing.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesNoModel.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesNoticeBanner.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesRedoButton.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesTopics.hpp"
#include "MeetingStore/CallPeople.hpp"
#include "Text/Localization.hpp"

namespace corvane {

CallNotesClosingBlock::CallNotesClosingBlock(CallNotesLibrary* library, const CallNotesLibrary::Call& call,
                                             const std::vector<MeetingPage::Placed>& lines,
                                             const CallNotesOffers& offers, QWidget* parent)
    : CallNotesColumn(parent) {
    closing_ = new CallNotesClosingView(lines, this);
    addRow({closing_});
    // redo_ stays null for any other kind of redo, so callers of redo() have to check it.
    if (offers.redo == CallNotesOffers::Redo::rewritesOnline) {
        redo_ = new CallNotesRedoButton(library, call, l10n::tr("Redo with better notes"), this);
        CallNotesColumn::Row row{redo_, 10, 4};
        row.indent = 2;
        addRow(row);
    }
}

namespace CallNotesPageBlocks {

std::function<void()>& openLocalModelSettings() {
    // A function-local static returned by reference: whoever assigns to it sets the one callback
    // that no-model pages use.
    static std::function<void()> open;
    return open;
}

QWidget* make(CallNotesLibrary& library, const CallNotesLibrary::Call& call, const CallNotesPageRules::Piece& piece,
              const CallNotesOffers& offers, QWidget* parent) {
    if (const auto* notice = std::get_if<CallNotesPageRules::Notice>(&piece)) {
        auto* banner = new CallNotesNoticeBanner(&library, call, notice->notice, parent);
        // The banner itself finds out whether its notice has a look. Without one it would be a
        // hidden, childless widget, so it is deleted at once and the caller gets null.
        if (!banner->look()) {
            delete banner;
            return nullptr;
        }
        return banner;
    }
    if (const auto* noModel = std::get_if<CallNotesPageRules::NoModel>(&piece)) {
        auto* page = new CallNotesNoModel(
            &library, call, noModel->kind,
            [] {
                // The callback is read at the press, not when the page is built, so one set later
                // still works and an unset one does nothing.
                if (const auto& open = openLocalModelSettings()) open();
            },
            parent);
        if (offers.redo == CallNotesOffers::Redo::rewritesOnline)
            page->setRedo(new CallNotesRedoButton(&library, call, l10n::tr("Write the notes online"), page));
        return page;
    }
    if (const auto* card = std::get_if<CallNotesPageRules::Card>(&piece)) {
        if (const auto* section = std::get_if<MeetingPage::Section>(&card->card.value))
            return new CallNotesCard(&library, call, *section, CallNotesLibrary::people(call), parent);
        // A card that holds no Section must hold Topics; with anything else std::get throws
        // std::bad_variant_access.
        const auto& topics = std::get<MeetingPage::Card::Topics>(card->card.value);
        auto& kept = CallNotesTopicsOpen::of(&library);
        auto* block =
            new CallNotesTopics(&library, call, topics.heading, topics.topics, kept.open(call.name()), parent);
        // The block's own open set is written back straight away, so the store matches what is
        // shown even before the first change.
        kept.set(call.name(), block->open());
        // With the library as context, the connection ends when the library or the block is
        // destroyed. The lambda holds its own copy of the name because it outlives the call
        // reference passed to make.
        QObject::connect(block, &CallNotesTopics::openChanged, &library,
                         [&kept, name = call.name()](const std::set<size_t>& open) { kept.set(name, open); });
        return block;
    }
    if (const auto* closing = std::get_if<CallNotesPageRules::Closing>(&piece))
        return new CallNotesClosingBlock(&library, call, closing->lines, offers, parent);
    return nullptr;
}

}  // namespace CallNotesPageBlocks

}  // namespace corvane

#include "moc_CallNotesPageBlocks.cpp"
