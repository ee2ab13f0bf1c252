/*
 * Draws the speech model choices as rows and keeps them in step with SpeechModelChoices. A click
 * only calls the choices; their change notice runs sync(), which either moves the progress shown
 * or has build() replace the rows from a fresh view. The last view drawn is kept in shown_ to tell
 * these two cases apart. Since build() discards its widgets, the pointers to them hold only until
 * the next build, and sync() has to carry the keyboard focus across.
 */
#include "CorvaneApp/Settings/Pages/Voice/SpeechModelRows.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "CorvaneApp/Meetings/CallViews/CallViews.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "SpeechModels/SpeechModelCatalog.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

using Phase = SpeechModelDownload::State::Phase;

// The spoken name is separate from the title because several rows can show the same word, such as
// "Download". sync() also finds a control again by this name, so it should be unique among the
// rows.
LookButton* button(const std::string& title, const std::string& name, bool prominent) {
    auto* made = new LookButton(qs(title), {prominent, false, false});
    made->setAccessibleName(qs(name));
    return made;
}

// The parts arrive without a parent; adding them to the layout makes them children of the box,
// which then owns them.
QWidget* buttons(std::initializer_list<QWidget*> parts) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    for (QWidget* part : parts) line->addWidget(part, 0, Qt::AlignVCenter);
    return box;
}

std::string percentOf(const SpeechModelDownload::State& state) {
    // The cast cuts the fraction off rather than rounding: 0.456 gives 45 and 0.999 gives 99, so
    // 100 shows only once the fraction reaches 1.
    return l10n::tr("Downloading… %lld%%", {static_cast<long long>(state.fraction() * 100)});
}

// A model as the question names it: an offer by its title, anything else as what hears with it.
std::string shortName(const std::string& model) {
    // The model in use may also be a folder's path or an empty text, so names that match no offer
    // do reach the line below.
    if (auto offered = SpeechModelCatalog::offer(model)) return offered->title;
    return SpeechModelCatalog::hearerName(model);
}

// The view without the bytes so far: when only those change, the rows stay.
SpeechModelChoices::View withoutProgress(SpeechModelChoices::View view) {
    // Works on a copy, so the caller's view keeps its count. Views at 10 and 20 bytes, alike
    // otherwise, become equal here.
    view.download.done = 0;
    return view;
}

}  // namespace

SpeechModelRows::SpeechModelRows(SpeechModelChoices& choices, PickFolder pickFolder, QWidget* parent)
    : QWidget(parent), choices_(choices), pickFolder_(pickFolder ? std::move(pickFolder) : PickFolder(askForFolder)) {
    // pickFolder_ is never empty after the list above, so chooseFolder() calls it unchecked. The
    // sync() below finds no shown_ yet and therefore builds all rows.
    setObjectName(QStringLiteral("SpeechModelRows"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    choices_.follow(this, [this] { sync(); });
    sync();
}

std::optional<std::filesystem::path> SpeechModelRows::askForFolder(QWidget* parent) {
    QString folder = QFileDialog::getExistingDirectory(parent, qs(l10n::tr("Use a Model Folder")), QString(),
                                                       QFileDialog::ShowDirsOnly);
    // A cancelled dialog gives an empty text, which must not go on as a path.
    if (folder.isEmpty()) return std::nullopt;
    return std::filesystem::path(folder.toStdString());
}

LookRow* SpeechModelRows::modelRow(const std::string& repository) const {
    // Looked up with find, as indexing would add an empty row for an unknown repository.
    auto it = modelRows_.find(repository);
    return it == modelRows_.end() ? nullptr : it->second;
}

void SpeechModelRows::sync() {
    auto view = choices_.view();
    // Both pointers are tested because they come and go by phase: an installing row has a bar but
    // no percentage line.
    if (shown_ && withoutProgress(*shown_) == withoutProgress(view)) {
        // Only the bytes moved on.
        if (bar_) bar_->setFraction(view.download.fraction());
        if (progressLine_) progressLine_->setText(qs(percentOf(view.download)));
        shown_ = view;
        return;
    }
    // The keyboard goes back to the control of the same name once the rows are made again, else
    // to the first button of the row it was in (Remove becomes Download, Cancel becomes Remove).
    QString focusedName;
    // None means the focus was in no model or folder row, an empty text means the folder row, and
    // anything else is a repository. The key is kept rather than the row, because the row itself
    // is about to be replaced. All this is read before build(), which hides the focused control
    // and so loses the focus.
    std::optional<std::string> focusedRow;
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        focusedName = focused->accessibleName();
        for (const auto& [repository, row] : modelRows_)
            if (row->isAncestorOf(focused)) focusedRow = repository;
        if (folderRow_ && folderRow_->isAncestorOf(focused)) focusedRow = std::string();
    }
    // Worked out before shown_ is replaced. A different offer counts as new, while a rebuild with
    // the same question still open does not pull the keyboard to it again.
    const bool newlyOffered = view.offered && (!shown_ || shown_->offered != view.offered);
    build(view);
    shown_ = view;
    // Shown at once rather than on the next turn, so that the keyboard can go back and the new
    // height is known to the page.
    if (isVisible())
        for (int i = 0; i < rows_->count(); ++i)
            if (QWidget* row = rows_->itemAt(i)->widget()) row->show();
    // Focus elsewhere, or on a control without an accessible name, ends here and is left alone.
    if (focusedName.isEmpty()) return;
    // The person was at these rows when the question came: the keyboard goes to its answer.
    if (newlyOffered && offerRow_)
        if (auto* answer = offerRow_->findChild<QAbstractButton*>()) {
            answer->setFocus(Qt::OtherFocusReason);
            return;
        }
    // The old rows are still children at this point, hidden and waiting to be deleted, and may
    // bear the same names. The visibility test keeps the focus from going to one of them.
    auto takes = [](QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible();
    };
    for (QWidget* widget : findChildren<QWidget*>())
        if (widget->accessibleName() == focusedName && takes(widget)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    if (!focusedRow) return;
    // modelRows_ was filled again by build(), so this finds the new row for the same repository.
    // While a model installs its row offers no button, and the loop below then leaves the focus
    // where it is.
    QWidget* row = focusedRow->empty() ? folderRow_ : modelRow(*focusedRow);
    if (!row) return;
    for (auto* button : row->findChildren<QAbstractButton*>())
        if (takes(button)) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
}

std::string SpeechModelRows::subtitleFor(const SpeechModelChoices::View& view, const std::string& repository,
                                         const std::string& sentence) const {
    const auto& download = view.download;
    // The download's state comes before the installed line, so a failure is shown even for a model
    // that is on disk. Phases not named here fall through to the installed line or the offer's own
    // sentence.
    if (download.repository == repository && download.phase == Phase::failed) return download.sentence;
    if (download.repository == repository && download.phase == Phase::listing) return l10n::tr("Asking for the files…");
    if (download.repository == repository && download.phase == Phase::installing)
        return l10n::tr("Checking and installing…");
    if (download.repository == repository && download.phase == Phase::fetching) return percentOf(download);
    if (const auto* installed = view.installedModel(repository)) {
        // A count of 1 reads "English only", 99 reads "99 languages", and no count reads
        // "languages unknown".
        std::string languages = installed->languages
                                    ? (*installed->languages == 1
                                           ? l10n::tr("English only")
                                           : l10n::trPlural("%lld language", "%lld languages", *installed->languages))
                                    : l10n::tr("languages unknown");
        std::string line =
            l10n::tr("Installed, %@ on disk, %@", {SpeechModelCatalog::sizeText(installed->bytesOnDisk), languages});
        if (view.inUse == repository) line += " · " + l10n::tr("In use");
        return line;
    }
    return sentence;
}

QWidget* SpeechModelRows::trailingFor(const SpeechModelChoices::View& view, const std::string& repository,
                                      const std::string& title) {
    const auto& download = view.download;
    // Checked before the installed case, so a busy model shows its progress rather than Use and
    // Remove. The view holds a single download, so one row at most sets bar_.
    if (download.repository == repository && download.isBusy()) {
        bar_ = new RecordingProgressBar(download.fraction(), 5);
        bar_->setFixedWidth(90);
        bar_->setAccessibleName(qs(l10n::tr("Download of %@", {title})));
        if (download.phase == Phase::installing) return buttons({bar_});
        auto* cancel = button(l10n::tr("Cancel"), l10n::tr("Cancel the download of %@", {title}), false);
        connect(cancel, &QAbstractButton::clicked, this, [this] { choices_.cancel(); });
        return buttons({bar_, cancel});
    }
    if (view.installedModel(repository)) {
        auto* remove = button(l10n::tr("Remove"), l10n::tr("Remove %@", {title}), false);
        // The repository is copied into the lambda, since the parameter is a reference that may be
        // gone by the time of the click.
        connect(remove, &QAbstractButton::clicked, this, [this, repository] { choices_.remove(repository); });
        if (view.inUse == repository) return buttons({remove});
        auto* use = button(l10n::tr("Use"), l10n::tr("Use %@", {title}), false);
        connect(use, &QAbstractButton::clicked, this, [this, repository] { choices_.use(repository); });
        return buttons({use, remove});
    }
    auto offer = SpeechModelCatalog::offer(repository);
    std::string size = offer ? SpeechModelCatalog::sizeText(offer->downloadBytes) : std::string();
    // A failure changes only the title to "Try Again"; the accessible name stays "Download …".
    bool failed = download.repository == repository && download.phase == Phase::failed;
    auto* fetch = button(failed ? l10n::tr("Try Again") : l10n::tr("Download"),
                         l10n::tr("Download %@, %@", {title, size}), repository == SpeechModelCatalog::kDefaultModel);
    // One download at a time: the others wait for it.
    fetch->setEnabled(!download.isBusy());
    connect(fetch, &QAbstractButton::clicked, this, [this, repository] { choices_.download(repository); });
    return buttons({fetch});
}

void SpeechModelRows::build(const SpeechModelChoices::View& view) {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // takeAt gives back only the layout item; the widget remains a child of this one. It is
        // deleted later because the rebuild may have been started by a click on one of its own
        // buttons, which is still running.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The bar, progress line and offer row are not made for every view, so a pointer left over
    // would lead sync() to a deleted widget. folderRow_ needs no reset, as each build makes it
    // anew.
    modelRows_.clear();
    bar_ = nullptr;
    progressLine_ = nullptr;
    offerRow_ = nullptr;
    rows_->addWidget(new LookGroupLabel(qs(l10n::tr("Speech model"))));
    if (view.offered) {
        const std::string offered = shortName(*view.offered);
        const std::string kept = shortName(view.inUse);
        auto* take = button(l10n::tr("Use %@", {offered}), l10n::tr("Use %@ instead of %@", {offered, kept}), true);
        // Takes its own copy of the offered model, because the view lives only as long as the
        // sync() that read it.
        connect(take, &QAbstractButton::clicked, this, [this, model = *view.offered] { choices_.use(model); });
        auto* keep = button(l10n::tr("Keep %@", {kept}), l10n::tr("Keep %@ in use", {kept}), false);
        connect(keep, &QAbstractButton::clicked, this, [this] { choices_.keepInUse(); });
        const std::string question = l10n::tr("Use %@ instead of %@?", {offered, kept});
        offerRow_ = new LookRow(
            qs(question),
            qs(l10n::tr("%@ is downloaded. %@ hears dictation and call notes until you choose.", {offered, kept})),
            buttons({take, keep}));
        offerRow_->setAccessibleName(qs(question));
        rows_->addWidget(offerRow_);
    }
    for (const auto& offer : SpeechModelCatalog::offers()) {
        std::string title = l10n::tr("%@ · %@", {offer.title, SpeechModelCatalog::sizeText(offer.downloadBytes)});
        QWidget* trailing = trailingFor(view, offer.repository, offer.title);
        auto* row = new LookRow(qs(title), qs(subtitleFor(view, offer.repository, offer.sentence)), trailing);
        row->setAccessibleName(qs(offer.title));
        // Set only while fetching, when the subtitle is the percentage; in other phases sync()
        // would write over a sentence.
        if (view.download.repository == offer.repository && view.download.phase == Phase::fetching)
            progressLine_ = row->subtitleLabel();
        modelRows_[offer.repository] = row;
        rows_->addWidget(row);
    }

    const bool hasFolder = view.chosenFolder.has_value();
    std::string folderLine = hasFolder ? *view.chosenFolder : l10n::tr("A folder with a Whisper model's files");
    // inUse holds either a repository or a folder's path, so a folder can be chosen and shown here
    // without being the one in use.
    if (hasFolder && view.inUse == *view.chosenFolder) folderLine += " · " + l10n::tr("In use");
    auto* choose = button(l10n::tr("Use a Model Folder…"), l10n::tr("Use a Model Folder…"), false);
    connect(choose, &QAbstractButton::clicked, this, [this] { chooseFolder(); });
    QWidget* trailing = choose;
    if (hasFolder) {
        auto* stop = button(l10n::tr("Stop Using"), l10n::tr("Stop using the model folder"), false);
        connect(stop, &QAbstractButton::clicked, this, [this] { choices_.stopUsingFolder(); });
        trailing = buttons({choose, stop});
    }
    folderRow_ = new LookRow(qs(l10n::tr("Model folder")), qs(folderLine), trailing);
    folderRow_->setAccessibleName(qs(l10n::tr("Model folder")));
    rows_->addWidget(folderRow_);
    if (view.folderSentence) rows_->addWidget(new LookNote(qs(*view.folderSentence)));
    if (view.inUse.empty())
        rows_->addWidget(new LookNote(
            qs(l10n::tr("Without a speech model, dictation and call notes hear English with PocketSphinx."))));
}

void SpeechModelRows::chooseFolder() {
    auto folder = pickFolder_(this);
    // A cancelled choice changes nothing. The rows are not touched here either; they follow once
    // the choices report the change.
    if (folder) choices_.useFolder(*folder);
}

}  // namespace corvane

#include "moc_SpeechModelRows.cpp"
