#include "CorvaneApp/Meetings/CallsPage/CallTranscriptChips.hpp"

#include <QScrollBar>
#include <set>

#include "CorvaneApp/Meetings/CallsPage/CallTranscript.hpp"
#include "CorvaneApp/Meetings/Naming/CallTranscriptName.hpp"

namespace corvane {

namespace {

// Lets a button go once whatever it is doing now has returned: a save in its naming form reloads
// the call and so the rows, from inside that form's own click.
void letGo(CallTranscriptName* chip) {
    chip->hide();
    chip->deleteLater();
}

}  // namespace

CallTranscriptChips::CallTranscriptChips(CallTranscript& view, CallNotesLibrary& library)
    : QObject(&view), view_(view), library_(library) {
    connect(&view_.rows(), &QAbstractItemModel::modelReset, this, &CallTranscriptChips::reset);
}

CallTranscriptName* CallTranscriptChips::chip(size_t entry) const {
    auto found = chips_.find(entry);
    return found == chips_.end() ? nullptr : found->second.data();
}

void CallTranscriptChips::reset() {
    // Another call or another record: the buttons hold the call they name, so each is made again.
    for (auto& [entry, chip] : chips_)
        if (chip) letGo(chip);
    chips_.clear();
    place();
}

void CallTranscriptChips::place() {
    if (placing_) return;
    placing_ = true;
    const auto& rows = view_.rows().rows();
    const QRect room = view_.viewport()->rect();
    std::set<size_t> shown;
    const QModelIndex first = view_.indexAt(QPoint(1, 1));
    // One row above and below the screen, so a button is there as its row scrolls in.
    int row = first.isValid() ? std::max(0, first.row() - 1) : 0;
    for (; row < int(rows.size()); ++row) {
        const QRect at = view_.visualRect(view_.rows().index(row));
        if (at.isNull()) continue;
        if (at.bottom() < room.top() - at.height()) continue;
        if (at.top() > room.bottom() + at.height()) break;
        const auto& line = rows[size_t(row)];
        if (!line.voice || !line.entry) continue;
        const size_t entry = *line.entry;
        shown.insert(entry);
        QPointer<CallTranscriptName>& chip = chips_[entry];
        if (!chip) {
            chip = new CallTranscriptName(&library_, view_.call(), *line.voice, int64_t(entry), line.name, line.place,
                                          view_.viewport());
            chip->show();
        }
        const QRect name = CallTranscript::nameRect(at);
        chip->setGeometry(QRect(name.topLeft(), QSize(chip->sizeHint().width(), name.height())));
    }
    for (auto it = chips_.begin(); it != chips_.end();) {
        // The button whose naming form is open keeps it open wherever its row went.
        if (!it->second || (!shown.count(it->first) && !it->second->namesThisLine())) {
            if (it->second) letGo(it->second);
            it = chips_.erase(it);
        } else {
            ++it;
        }
    }
    placing_ = false;
}

}  // namespace corvane

#include "moc_CallTranscriptChips.cpp"
