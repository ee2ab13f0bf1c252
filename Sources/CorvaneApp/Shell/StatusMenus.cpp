/*
 * Builds the tray's status menu and the main menu bar from a set of callbacks, and later adjusts
 * the status menu to the application's state. Items that change carry an integer tag as a
 * property, which update uses to find them again, so the menu can be refreshed without being
 * rebuilt. The Edit menu works on whichever text control has the focus, by slot name, and judges
 * afresh what that control can do each time it opens.
 */
#include "CorvaneApp/Shell/StatusMenus.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <string>

#include "CorvaneApp/Services/HelpRules/HelpLinks.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Holds the tag on the action itself; an action without this property counts as untagged.
constexpr const char* kTagProperty = "corvaneTag";

QString text(std::string_view english) { return QString::fromStdString(l10n::tr(english)); }

// An empty callback still gives an item, which then does nothing when chosen. The menu is the
// connection's context, so the connection ends with it.
QAction* addItem(QMenu* menu, const QString& title, const std::function<void()>& action,
                 const QKeySequence& key = QKeySequence(), std::optional<int> tag = std::nullopt) {
    QAction* item = menu->addAction(title);
    if (!key.isEmpty()) item->setShortcut(key);
    if (tag) item->setProperty(kTagProperty, *tag);
    // The action is looked up when chosen, so a part that arrives later is reached too.
    QObject::connect(item, &QAction::triggered, menu, [action] {
        if (action) action();
    });
    return item;
}

// The focused control, when it edits text.
QWidget* focusedEditor() {
    QWidget* focused = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QTextEdit*>(focused) ||
        qobject_cast<QPlainTextEdit*>(focused))
        return focused;
    return nullptr;
}

// Decides whether an Edit item is enabled. "delete" needs a case of its own, as a C++ keyword
// can't be the name of a slot; it asks for a writable editor with a selection. The other names
// only need to exist on the control, whether or not there is anything to undo or copy.
bool editorHandles(const char* slot) {
    QWidget* editor = focusedEditor();
    if (!editor) return false;
    if (std::string_view(slot) == "delete") {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) return !line->isReadOnly() && line->hasSelectedText();
        if (auto* text = qobject_cast<QTextEdit*>(editor))
            return !text->isReadOnly() && text->textCursor().hasSelection();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
            return !plain->isReadOnly() && plain->textCursor().hasSelection();
        return false;
    }
    // The lookup wants a full signature: "selectAll" becomes "selectAll()". The result is -1 when
    // the control or its base classes have no such method.
    return editor->metaObject()->indexOfMethod((std::string(slot) + "()").c_str()) >= 0;
}

void sendToEditor(const char* slot) {
    QWidget* editor = focusedEditor();
    if (!editor) return;
    // Mirrors the special case in editorHandles; a new name that isn't a real slot has to be added
    // in both.
    if (std::string_view(slot) == "delete") {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->del();
        } else if (auto* text = qobject_cast<QTextEdit*>(editor)) {
            text->textCursor().removeSelectedText();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
            plain->textCursor().removeSelectedText();
        }
        return;
    }
    QMetaObject::invokeMethod(editor, slot);
}

}  // namespace

QMenu* StatusMenus::makeStatusMenu(const StatusMenuOptions& options, const MenuActions& actions, QMenu* windowLayouts,
                                   QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("CorvaneStatusMenu"));
    addItem(menu, text("Show / Hide Panel"), actions.togglePanel);

    // A menu passed in is used as it is, apart from its title, and keeps its owner, since addMenu
    // doesn't take ownership. Without one an empty submenu stands in, so the tagged item exists
    // either way.
    QMenu* layouts = windowLayouts ? windowLayouts : new QMenu(menu);
    layouts->setTitle(text("Window Layouts"));
    QAction* layoutsItem = menu->addMenu(layouts);
    // The tag goes on the action that opens the submenu, because that is what update shows or
    // hides.
    layoutsItem->setProperty(kTagProperty, kWindowLayoutsTag);

    // The tray's menu shows no key combinations: nothing holds them while it is closed, and even
    // open it does not hear them, so a shown one would promise what never happens.
    addItem(menu, text("Settings…"), actions.openSettings);
    addItem(menu, text("Call Notes…"), actions.openCallNotes, {}, kCallNotesTag);
    addItem(menu, text("Take Notes"), actions.pressNotesButton, {}, kNotesTag);
    addItem(menu, text("Add Recording…"), actions.addRecording, {}, kAddRecordingTag);
    addItem(menu, text("Setup Guide…"), actions.openOnboarding);
    QMenu* help = makeHelpMenu(actions, menu);
    menu->addMenu(help);
    // These two are settled when the menu is built: update doesn't touch them, so a changed option
    // needs a new menu.
    if (options.offersUpdates) addItem(menu, text("Check for Updates…"), actions.checkForUpdates);
    if (options.demoMode) addItem(menu, text("Seed Demo Session"), actions.seedDemo);
    menu->addSeparator();
    addItem(menu, text("Quit Corvane"), actions.quit);
    return menu;
}

// Called for both the status menu and the menu bar, each getting its own copy owned by the parent
// it passes.
QMenu* StatusMenus::makeHelpMenu(const MenuActions& actions, QWidget* parent) {
    auto* menu = new QMenu(text("Help"), parent);
    addItem(menu, text("Corvane Website"), actions.openWebsite);
    addItem(menu, text("What Corvane Can Do"), actions.openAllFeatures);
    menu->addSeparator();
    addItem(menu, QString::fromStdString(l10n::tr("Email %@", {HelpLinks::email()})), actions.emailUs);
    addItem(menu, text("Copy Email Address"), actions.copyEmailAddress);
    return menu;
}

QMenuBar* StatusMenus::makeMainMenu(const MenuActions& actions, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("CorvaneMainMenu"));

    QMenu* app = bar->addMenu(QStringLiteral("Corvane"));
    addItem(app, text("Settings…"), actions.openSettings, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    addItem(app, text("Setup Guide…"), actions.openOnboarding);
    app->addSeparator();
    addItem(app, text("Quit Corvane"), actions.quit, QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = bar->addMenu(text("Edit"));
    struct EditItem {
        std::string_view title;
        const char* slot;
        QKeySequence key;
        bool separatorBefore;
    };
    const EditItem editItems[] = {
        {"Undo", "undo", QKeySequence(Qt::CTRL | Qt::Key_Z), false},
        {"Redo", "redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), false},
        {"Cut", "cut", QKeySequence(Qt::CTRL | Qt::Key_X), true},
        {"Copy", "copy", QKeySequence(Qt::CTRL | Qt::Key_C), false},
        {"Paste", "paste", QKeySequence(Qt::CTRL | Qt::Key_V), false},
        {"Delete", "delete", QKeySequence(), false},
        {"Select All", "selectAll", QKeySequence(Qt::CTRL | Qt::Key_A), false},
    };
    for (const auto& item : editItems) {
        if (item.separatorBefore) edit->addSeparator();
        // The callback copies this pointer, not the table row. That holds after the table is gone
        // because the names are string literals.
        const char* slot = item.slot;
        QAction* action = addItem(
            edit, text(item.title), [slot] { sendToEditor(slot); }, item.key);
        action->setProperty("corvaneEditSlot", QByteArray(slot));
    }
    // The focus moves between openings, so enabling is worked out as the menu is about to show.
    // Separators carry no slot name and are passed over.
    QObject::connect(edit, &QMenu::aboutToShow, edit, [edit] {
        for (QAction* action : edit->actions()) {
            QByteArray slot = action->property("corvaneEditSlot").toByteArray();
            if (!slot.isEmpty()) action->setEnabled(editorHandles(slot.constData()));
        }
    });

    QMenu* window = bar->addMenu(text("Window"));
    QAction* close = addItem(
        window, text("Close"),
        [] {
            if (QWidget* active = QApplication::activeWindow()) active->close();
        },
        QKeySequence(Qt::CTRL | Qt::Key_W));
    QAction* minimise = addItem(
        window, text("Minimise"),
        [] {
            if (QWidget* active = QApplication::activeWindow()) active->showMinimized();
        },
        QKeySequence(Qt::CTRL | Qt::Key_M));
    // Both items act on the active window, so without one they are greyed out when the menu opens.
    QObject::connect(window, &QMenu::aboutToShow, window, [close, minimise] {
        bool hasWindow = QApplication::activeWindow() != nullptr;
        close->setEnabled(hasWindow);
        minimise->setEnabled(hasWindow);
    });

    bar->addMenu(makeHelpMenu(actions, bar));
    // Mnemonics are chosen last, when all the titles are known, since each choice depends on those
    // before it. The returned list has one entry per title in the same order, so the index matches
    // the action.
    QStringList titles;
    for (QAction* action : bar->actions()) titles.push_back(action->text());
    const QStringList marked = withMnemonics(titles);
    for (int i = 0; i < marked.size(); ++i) bar->actions()[i]->setText(marked[i]);
    return bar;
}

// Gives each title the first letter or digit that no earlier title has taken, ignoring case.
// "Edit" and "Event" become "&Edit" and "E&vent": the second E is taken, so v is used. A title
// with nothing left to take is returned without a mnemonic.
QStringList StatusMenus::withMnemonics(const QStringList& titles) {
    QStringList marked;
    QString taken;
    for (const QString& title : titles) {
        QString escaped = title;
        // Ampersands of the title itself are doubled first, so Qt shows them as text and the one
        // inserted below is the only marker.
        escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
        int at = -1;
        for (int i = 0; i < escaped.size() && at < 0; ++i) {
            const QChar letter = escaped[i];
            if (letter.isLetterOrNumber() && !taken.contains(letter.toLower())) at = i;
        }
        if (at >= 0) {
            taken.push_back(escaped[at].toLower());
            escaped.insert(at, QLatin1Char('&'));
        }
        marked.push_back(escaped);
    }
    return marked;
}

// Looks at the menu's own items, not inside submenus, and returns the first match. An untagged
// item has no value to compare and so never matches, even for 0.
QAction* StatusMenus::itemWithTag(const QMenu& menu, int wanted) {
    for (QAction* action : menu.actions())
        if (tag(action) == wanted) return action;
    return nullptr;
}

std::optional<int> StatusMenus::tag(const QAction* action) {
    if (!action) return std::nullopt;
    QVariant value = action->property(kTagProperty);
    // A missing property must not reach toInt, which would turn it into 0 and make it look like a
    // real tag.
    if (!value.isValid()) return std::nullopt;
    return value.toInt();
}

// StatusItem calls this just before the menu opens. Each part is skipped when its item isn't in
// the menu.
void StatusMenus::update(QMenu& statusMenu, const StatusMenuState& state) {
    if (QAction* calls = itemWithTag(statusMenu, kCallNotesTag)) calls->setVisible(state.callNotesOn);

    if (QAction* notes = itemWithTag(statusMenu, kNotesTag)) {
        using Button = MeetingNotesFlow::HandButton;
        // With call notes off, or no button state given, this falls back to busy, which hides the
        // item.
        const Button button = state.callNotesOn && state.handButton ? *state.handButton : Button::busy;
        switch (button) {
            case Button::busy:
                notes->setVisible(false);
                break;
            case Button::takeNotes:
            // Both ways of starting read the same in the menu; the text is set each time because
            // the same item may last have said "Stop Notes".
            case Button::takeNotesOfCall:
                notes->setText(text("Take Notes"));
                notes->setVisible(true);
                break;
            case Button::stop:
                notes->setText(text("Stop Notes"));
                notes->setVisible(true);
                break;
        }
    }

    if (QAction* add = itemWithTag(statusMenu, kAddRecordingTag)) {
        // Either feature is enough: with call notes off and recordings on, this item shows while
        // the two notes items above are hidden.
        add->setVisible(state.callNotesOn || state.recordingsOn);
        add->setText(text(state.readingRecording ? "Reading a Recording…" : "Add Recording…"));
    }

    if (QAction* layouts = itemWithTag(statusMenu, kWindowLayoutsTag)) layouts->setVisible(state.windowLayoutsOn);
}

}  // namespace corvane
