/*
 * Checks how a card for an AskUserQuestion call turns key presses, clicks and typed text into the
 * reply its waiting hook receives. The card tests share one path: ask() builds the question JSON,
 * hold() keeps the gate open on the bridge, card() makes the view over the model, and the
 * directive from the future is compared at the end. Steps that must not send are followed by
 * stillWaiting(), which has to run before the real answer because it needs the gate still held.
 * The helpers look only at widgets visible within the card, so hidden ones never satisfy a check.
 */
#include <QLabel>

#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "GateCardTestSupport.hpp"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;
using Action = HookDirective::Action;

class QuestionCardTest : public GateCardTest {};

// A list of pairs that start with a string becomes a JSON object, here {"label": "Red"}; with one
// pair of braces fewer it would be the array ["label", "Red"].
nlohmann::json option(const std::string& label) { return {{"label", label}}; }

nlohmann::json ask(const std::string& text, const std::string& header, std::vector<std::string> labels,
                   bool multi = false) {
    // Begun as an array so that a question without labels carries an empty list; a default json
    // value would be null.
    nlohmann::json options = nlohmann::json::array();
    for (const auto& label : labels) options.push_back(option(label));
    return {{"question", text}, {"header", header}, {"options", options}, {"multiSelect", multi}};
}

QString labelText(QWidget& view, const char* name) {
    // Visibility is judged relative to the card, so this also works for a card that was never
    // shown on screen.
    for (auto* label : view.findChildren<QLabel*>(QString::fromLatin1(name)))
        if (label->isVisibleTo(&view)) return label->text();
    return QStringLiteral("<none>");
}

OptionButton* optionButton(QWidget& view, const QString& label) {
    for (auto* b : view.findChildren<OptionButton*>())
        if (b->accessibleName() == label && b->isVisibleTo(&view)) return b;
    return nullptr;
}

// Null when no field is visible, which is how the option count test tells that the row is absent.
// Tests ask again after a step instead of keeping the pointer.
DraftField* field(QWidget& view) {
    for (auto* f : view.findChildren<DraftField*>())
        if (f->isVisibleTo(&view)) return f;
    return nullptr;
}

bool binds(const PermissionCardView& view, const QKeySequence& key) {
    auto keys = view.boundKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

TEST(QuestionCardRules, NumberedShortcutsAndSendLabels) {
    // A plain TEST has no fixture SetUp to create the application.
    ensureApplication();
    // Indexes count from zero and keys from one: index 2 gives Ctrl+3, and index 8 takes the last
    // digit, Ctrl+9. Both -1 and 9 fall outside and give no key.
    const std::pair<int, std::optional<QKeySequence>> shortcuts[] = {
        {-1, std::nullopt},
        {0, QKeySequence(Qt::CTRL | Qt::Key_1)},
        {2, QKeySequence(Qt::CTRL | Qt::Key_3)},
        {8, QKeySequence(Qt::CTRL | Qt::Key_9)},
        {9, std::nullopt},
    };
    for (const auto& [index, expected] : shortcuts) {
        SCOPED_TRACE(index);
        EXPECT_EQ(PermissionCardView::optionShortcut(index), expected);
    }
    struct Label {
        size_t ticked;
        bool isLast;
        const char* text;
    };
    // With nothing ticked the hint is the same on the last question and on earlier ones; only with
    // ticks does isLast choose between "Send 2" and "Next (3)".
    const Label labels[] = {
        {0, true, "Tick at least one"}, {0, false, "Tick at least one"}, {2, true, "Send 2"}, {3, false, "Next (3)"}};
    for (const Label& l : labels)
        EXPECT_EQ(PermissionCardView::sendLabel(l.ticked, l.isLast), QString::fromUtf8(l.text));
}

// One question, two options: Ctrl+2 answers with the second label at once; the badges show only
// while the island holds the keyboard.
TEST_F(QuestionCardTest, TheNumberKeyAnswersASingleQuestion) {
    auto reply = hold("s1", questions("s1", {ask("Which database?", "Database", {"Postgres", "SQLite"})}));
    CardWindow window;
    PermissionCardView& view = card("s1", 360, &window.widget);
    window.activate();
    EXPECT_EQ(labelText(view, "title"), QStringLiteral("Database"));
    // A single question shows no position at all, not "1 of 1".
    EXPECT_EQ(labelText(view, "position"), QStringLiteral("<none>"));
    EXPECT_TRUE(view.findChildren<KeyBadge*>().empty());
    EXPECT_TRUE(binds(view, QKeySequence(Qt::CTRL | Qt::Key_3)));  // the free-text field's focus key
    view.setKeyboardHeld(true);
    EXPECT_FALSE(view.findChildren<KeyBadge*>().empty());
    key(&view, Qt::Key_2);
    ASSERT_TRUE(waitUntil([&] { return ready(reply); }));
    auto directive = reply.get();
    ASSERT_TRUE(directive);
    EXPECT_EQ(directive->action, Action::allow);
    // Answers are keyed by the question's text, not by its header.
    EXPECT_EQ(directive->answers, (std::map<std::string, std::string>{{"Which database?", "SQLite"}}));
}

// Own words: a press in the field asks for the keyboard; Return sends the text trimmed; a blank
// draft sends nothing.
TEST_F(QuestionCardTest, OwnWordsAreSentTrimmed) {
    auto reply = hold("s1", questions("s1", {ask("Which colour?", "", {"Red", "Green"})}));
    CardWindow window;
    PermissionCardView& view = card("s1", 360, &window.widget);
    int taken = 0;
    view.setTakeKeyboard([&] { ++taken; });
    window.activate();
    EXPECT_EQ(labelText(view, "title"), QString());  // an empty header is an empty title
    DraftField* draft = field(view);
    ASSERT_TRUE(draft);
    QTest::mouseClick(draft, Qt::LeftButton);
    // One request for the keyboard is enough; how many a single click makes is left open.
    EXPECT_GE(taken, 1);
    EXPECT_TRUE(view.draftFocused());
    QTest::keyClicks(draft, QStringLiteral("   "));
    QTest::keyClick(draft, Qt::Key_Return);
    EXPECT_TRUE(stillWaiting(reply, view));
    // Removes the blanks typed above, so that the draft compared below holds only the new text.
    draft->clear();
    QTest::keyClicks(field(view), QStringLiteral("  deep blue   "));
    // The draft keeps its spaces while it is edited; only the answer that is sent is trimmed.
    EXPECT_EQ(view.draft(), "  deep blue   ");
    QTest::keyClick(field(view), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return ready(reply); }));
    EXPECT_EQ(reply.get()->answers, (std::map<std::string, std::string>{{"Which colour?", "deep blue"}}));
}

// Three questions, the last multiple choice: positions, Back with the answers kept (a typed one
// back in the field), ticks sent in option order.
TEST_F(QuestionCardTest, WalksThroughQuestionsAndSendsOneReply) {
    auto reply = hold("s1", questions("s1", {ask("First?", "One", {"A1", "A2"}), ask("Second?", "Two", {"B1", "B2"}),
                                             ask("Third?", "Three", {"C1", "C2", "C3"}, true)}));
    CardWindow window;
    PermissionCardView& view = card("s1", 360, &window.widget);
    window.activate();
    EXPECT_EQ(labelText(view, "position"), QStringLiteral("1 of 3"));
    // The row of earlier answers may be missing or merely hidden on the first question; either
    // passes.
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("earlierAnswers")) &&
                 view.findChild<QWidget*>(QStringLiteral("earlierAnswers"))->isVisibleTo(&view));
    EXPECT_FALSE(binds(view, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)));
    // A choice on a question that is not the last moves the card on instead of replying to the
    // hook.
    QTest::mouseClick(optionButton(view, QStringLiteral("A2")), Qt::LeftButton);
    EXPECT_EQ(labelText(view, "position"), QStringLiteral("2 of 3"));
    QTest::keyClicks(field(view), QStringLiteral("my own"));
    QTest::keyClick(field(view), Qt::Key_Return);
    EXPECT_EQ(labelText(view, "position"), QStringLiteral("3 of 3"));
    picture(view, "question-third");

    // Back twice: the typed answer is in the field again, and the first answer is chosen.
    EXPECT_TRUE(binds(view, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)));
    key(&view, Qt::Key_BracketLeft);
    EXPECT_EQ(labelText(view, "position"), QStringLiteral("2 of 3"));
    EXPECT_EQ(field(view)->text(), QStringLiteral("my own"));
    view.goBack();
    EXPECT_EQ(labelText(view, "position"), QStringLiteral("1 of 3"));
    ASSERT_TRUE(optionButton(view, QStringLiteral("A2")));
    EXPECT_TRUE(optionButton(view, QStringLiteral("A2"))->marked());
    EXPECT_FALSE(optionButton(view, QStringLiteral("A1"))->marked());
    // Choosing the marked answer again steps forward to the second question.
    view.choose("A2");
    view.sendDraft();  // the draft came back with the step
    EXPECT_EQ(labelText(view, "position"), QStringLiteral("3 of 3"));

    // Nothing ticked: the send key does nothing. Ctrl+3 then Ctrl+1 tick; they are sent in order.
    EXPECT_EQ(view.sendLabel(), QStringLiteral("Tick at least one"));
    key(&view, Qt::Key_Return);
    EXPECT_TRUE(stillWaiting(reply, view));
    key(&view, Qt::Key_3);
    key(&view, Qt::Key_1);
    // A set has no press order, so this shows only which options are ticked; the "C1, C3" in the
    // reply, after pressing 3 and then 1, shows that press order is not kept.
    EXPECT_EQ(view.picked(), (std::set<std::string>{"C1", "C3"}));
    EXPECT_EQ(view.sendLabel(), QStringLiteral("Send 2"));
    // In a multiple choice question the number keys only tick, unlike the single question above,
    // where Ctrl+2 answers at once.
    EXPECT_TRUE(stillWaiting(reply, view));
    key(&view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return ready(reply); }));
    auto directive = reply.get();
    ASSERT_TRUE(directive);
    EXPECT_EQ(directive->answers,
              (std::map<std::string, std::string>{{"First?", "A2"}, {"Second?", "my own"}, {"Third?", "C1, C3"}}));
    // The reason names each question by its header, while the answers map uses the full text.
    EXPECT_EQ(directive->reason,
              "The user answered from Corvane: \"One\"=\"A2\", \"Two\"=\"my own\", \"Three\"=\"C1, C3\"");
}

// While the card pauses, ticks and Back still work; nothing is sent.
TEST_F(QuestionCardTest, ThePauseBlocksSendingButNotTicking) {
    auto reply = hold("s1", questions("s1", {ask("Pick", "Pick", {"X", "Y"}, true)}));
    PermissionCardView& view = card("s1");
    // A new card answers at once, so the pause is started by hand.
    view.settle();
    view.toggle("Y");
    EXPECT_EQ(view.picked(), std::set<std::string>{"Y"});
    // Tries both ways out during the pause, the ticked options and a direct choice; neither may
    // reach the hook.
    view.sendPicked();
    view.choose("None of them");
    EXPECT_TRUE(stillWaiting(reply, view));
    // The hand clock counts in seconds and the constant in milliseconds; dividing by 1000.0 keeps
    // the fraction.
    clock.advance(PermissionCardView::kSettleMilliseconds / 1000.0);
    ASSERT_TRUE(waitUntil([&] { return !view.settling(); }, 1s));
    // The text is not one of the options and is sent as it stands; the earlier tick on Y does not
    // join it.
    view.choose("None of them");
    ASSERT_TRUE(waitUntil([&] { return ready(reply); }));
    EXPECT_EQ(reply.get()->answers, (std::map<std::string, std::string>{{"Pick", "None of them"}}));
}

// The free-text row exists up to 8 options; with 9 there is none, and a tenth option has no key.
TEST_F(QuestionCardTest, OptionCountsDecideTheFieldAndTheKeys) {
    struct Case {
        int options;
        bool field;
        std::vector<Qt::Key> bound;
        std::vector<Qt::Key> unbound;
    };
    // The field takes the number after the last option: Ctrl+1 with no options, Ctrl+9 with eight.
    // With nine options the last one uses Ctrl+9 itself, and a tenth does not get Ctrl+0.
    const Case cases[] = {
        {0, true, {Qt::Key_1}, {Qt::Key_2}},
        {8, true, {Qt::Key_8, Qt::Key_9}, {}},
        {9, false, {Qt::Key_9}, {}},
        {10, false, {Qt::Key_9}, {Qt::Key_0}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // Each round has its own session, since earlier cards stay alive until TearDown.
        const std::string id = "s" + std::to_string(round++);
        std::vector<std::string> labels;
        for (int i = 0; i < c.options; ++i) labels.push_back("Option " + std::to_string(i + 1));
        auto reply = hold(id, questions(id, {ask("Which?", "Which", labels)}));
        PermissionCardView& view = card(id);
        ASSERT_TRUE(view.ownsKeys());
        EXPECT_EQ(field(view) != nullptr, c.field);
        if (c.options == 0) {
            EXPECT_EQ(field(view)->placeholderText(), QStringLiteral("Answer in your own words…"));
        }
        for (Qt::Key k : c.bound) EXPECT_TRUE(binds(view, QKeySequence(Qt::CTRL | k)));
        for (Qt::Key k : c.unbound) EXPECT_FALSE(binds(view, QKeySequence(Qt::CTRL | k)));
        // Ends this gate before the next round, whose card must own the keys; a gate left waiting
        // could keep the focus.
        view.answer(PermissionDecision::deferred);
        ASSERT_TRUE(waitUntil([&] { return ready(reply); }));
    }
}

}  // namespace
}  // namespace corvane::test
