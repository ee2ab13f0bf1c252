#include "CorvaneApp/Meetings/CallsPage/CallNotesView.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>

#include "CorvaneApp/Meetings/CallsPage/CallNotesDetail.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesSidebar.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallsPageParts.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesWhosWho.hpp"
#include "Text/Localization.hpp"

namespace corvane {

CallNotesView::NamingSheet& CallNotesView::namingSheet() {
    // "Who's who" unless a caller puts another sheet in its place.
    static NamingSheet sheet = [](CallNotesLibrary& library, const CallNotesLibrary::Call& call, QWidget* parent) {
        return static_cast<QWidget*>(new CallNotesWhosWho(&library, call, false, parent));
    };
    return sheet;
}

CallNotesView::CallNotesView(CallNotesLibrary& library, std::function<bool()> reduceMotion,
                             CallNotesDrop::LengthOf lengthOf, QWidget* parent)
    : QWidget(parent), library_(library), reduceMotion_(std::move(reduceMotion)) {
    setMinimumSize(640, 420);
    setAcceptDrops(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new CallNotesSidebar(library_, reduceMotion_, this);
    row->addWidget(sidebar_);
    area_ = new QStackedWidget(this);
    detail_ = new CallNotesDetail(library_, reduceMotion_, area_);
    blank_ = new QWidget(area_);
    area_->addWidget(blank_);
    area_->addWidget(detail_);
    row->addWidget(area_, 1);
    overlay_ = new CallNotesDropOverlay(this);
    overlay_->hide();
    drop_ = new CallNotesDrop(library_, std::move(lengthOf), this);

    for (auto signal :
         {&CallNotesLibrary::callsChanged, &CallNotesLibrary::loadedChanged, &CallNotesLibrary::selectionChanged,
          &CallNotesLibrary::searchChanged, &CallNotesLibrary::shownChanged, &CallNotesLibrary::liveChanged,
          &CallNotesLibrary::readingChanged})
        connect(&library_, signal, this, &CallNotesView::sync);
    connect(&library_, &CallNotesLibrary::droppingChanged, this, &CallNotesView::showDropping);
    connect(&library_, &CallNotesLibrary::namingChanged, this, &CallNotesView::showSheet);
    sync();
    // A library may already be naming a call or have a recording held over it when the page is
    // made (the main window opened again, a preview): the page shows it from the start.
    showDropping();
    showSheet();
}

void CallNotesView::showDropping() {
    const auto& dropping = library_.dropping();
    overlay_->setVisible(dropping.has_value());
    if (dropping) {
        overlay_->setDropping(*dropping);
        placeOverlay();
        overlay_->raise();
    }
}

void CallNotesView::sync() {
    const auto selected = library_.selected();
    if (selected) {
        if (empty_) {
            empty_->deleteLater();
            empty_ = nullptr;
        }
        detail_->show(library_.current(*selected), library_.isLive(*selected));
        area_->setCurrentWidget(detail_);
        return;
    }
    std::optional<std::pair<std::string, std::string>> texts;
    bool zedor = false;
    if (library_.loaded() && !library_.calls().empty()) {
        texts = {l10n::tr("No calls found"), l10n::tr("No call's name, notes or transcript has those words.")};
    } else if (library_.loaded()) {
        texts = {l10n::tr("No call notes yet"), l10n::tr("When Corvane takes notes of a call, they appear here.")};
        zedor = true;
    }
    if (empty_ && (!texts || empty_->title().toStdString() != texts->first)) {
        area_->removeWidget(empty_);
        delete empty_;
        empty_ = nullptr;
    }
    if (!texts) {
        // Before the first load: a clear area, so no empty state flashes before the list.
        area_->setCurrentWidget(blank_);
        return;
    }
    if (!empty_) {
        empty_ = new CallNotesEmpty(texts->first, texts->second, zedor, area_);
        area_->addWidget(empty_);
    }
    area_->setCurrentWidget(empty_);
}

void CallNotesView::showSheet() {
    if (sheet_) {
        // Later, not now: the sheet's own Save or Cancel is what cleared the naming, and it is
        // still inside that click.
        sheet_->hide();
        sheet_->deleteLater();
        sheet_ = nullptr;
    }
    const auto& naming = library_.naming();
    if (!naming) return;
    // Among every stored call, not only those the search shows.
    for (const auto& call : library_.calls())
        if (call.name() == *naming) {
            if (namingSheet()) {
                sheet_ = namingSheet()(library_, call, this);
            } else {
                sheet_ = new CallNotesWhosWho(&library_, call, reduceMotion_ && reduceMotion_(), this);
            }
            if (sheet_) {
                sheet_->setGeometry(rect());
                sheet_->show();
                sheet_->raise();
            }
            return;
        }
}

void CallNotesView::placeOverlay() { overlay_->setGeometry(area_->geometry()); }

void CallNotesView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlay();
    if (sheet_) sheet_->setGeometry(rect());
}

void CallNotesView::keyPressEvent(QKeyEvent* event) {
    // Return or Enter on a focused button of the page presses it, as Space does; a button leaves
    // those keys to its parents, so they arrive here.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (enter && !event->isAutoRepeat() && button && isAncestorOf(button) && button->isEnabled() &&
        button->isVisible()) {
        button->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CallNotesView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), CallsPageLook::ground());
}

void CallNotesView::dragEnterEvent(QDragEnterEvent* event) {
    if (drop_->entered(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CallNotesView::dragMoveEvent(QDragMoveEvent* event) {
    if (drop_->acceptable(event->mimeData()) && library_.dropping()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CallNotesView::dragLeaveEvent(QDragLeaveEvent*) { drop_->left(); }

void CallNotesView::dropEvent(QDropEvent* event) {
    if (drop_->dropped(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

}  // namespace corvane

#include "moc_CallNotesView.cpp"
