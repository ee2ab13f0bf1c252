/*
 * Builds permission cards from hand-made requests and checks what they draw, which texts they show
 * and which they mask, along with the agent marks and the inline Markdown they rely on. Most tests
 * fill in a PermissionRequest, pass it through the fixture to get a laid-out card, then find a
 * child by object name and compare its text or lines. Strings sent by the agent are the recurring
 * subject: long text is cut, direction overrides become escapes, and credentials turn into
 * bullets. The mark test renders to an image and reads pixels, while the Markdown test needs no
 * widget at all.
 */
#include <QPainter>

#include "CorvaneApp/GateCards/AgentMarks.hpp"
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/GateCards/InlineMarkdownText.hpp"
#include "GateCardTestSupport.hpp"

namespace corvane::test {
namespace {

// The fixture's cards container owns every card made here, so the references handed out by cardFor
// stay usable while a test goes on to build more cards.
class CardDrawingTest : public GateCardTest {
protected:
    // A card for a request made here, outside the model's table: it owns no keys.
    PermissionCardView& cardFor(PermissionRequest request, int width = 360) {
        // The session carries the same request as the card, so both descriptions agree. It is a
        // local that is never entered in the model.
        AgentSession s;
        s.id = "drawn";
        s.agent = AgentKind::claudeCode;
        s.pendingPermission = request;
        auto made = std::make_unique<PermissionCardView>(*model, s, request);
        // The scheme is pinned before the height is asked for and before a picture is taken, so
        // colours don't depend on the desktop the tests run on.
        Theme::pinColorScheme(made.get(), ColorScheme::dark);
        // The height comes from the card's own height-for-width, so a narrow card such as the
        // 200-wide one grows downwards to hold its wrapped text.
        made->resize(width, made->heightForWidth(width));
        cards.push_back(std::move(made));
        return *cards.back();
    }
    // The id is derived from the tool name, so two requests for the same tool share an id, for
    // example "r-Bash". Command and diff stay unset, which leaves the summary as the only text
    // until a test adds more.
    static PermissionRequest request(const std::string& tool) {
        PermissionRequest made;
        made.id = "r-" + tool;
        made.toolName = tool;
        made.summary = "Run a tool";
        return made;
    }
};

// Finds a named child that would be on screen if the card were. A card here is never shown in a
// window, so isVisible() would be false for every child; isVisibleTo asks only whether something
// between child and card hides it. A null result therefore means absent or hidden, and the tests
// use it to prove that a part is not displayed.
template <typename T>
T* shown(QWidget& view, const char* name) {
    for (auto* child : view.findChildren<T*>(QString::fromLatin1(name)))
        if (child->isVisibleTo(&view)) return child;
    return nullptr;
}

// The ink's box in a scale-2 picture, in pixels.
QRect inkBox(const QImage& image) {
    // Starts as a null rectangle, and uniting that with the first pixel gives just that pixel. A
    // picture without ink stays null with width 0, which fails the size check below. The alpha
    // limit of 128 drops the faint half of antialiased edges.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(CardDrawingTest, MarksFillTheirSquareCentred) {
    struct Case {
        AgentMarkView::Mark mark;
        double size;
        const char* name;
    };
    const Case cases[] = {{AgentMarkView::Mark::claude, 15, "claude-15"},
                          {AgentMarkView::Mark::claude, 14, "claude-14"},
                          {AgentMarkView::Mark::codex, 15, "codex-15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark is drawn alone, without a card, so nothing but its own ink can reach the image.
        AgentMarkView view(c.mark, c.size);
        Theme::pinColorScheme(&view, ColorScheme::dark);
        // Twice the view's size with a pixel ratio of 2 gives device pixels: a 15-point mark
        // covers 30 by 30.
        QImage image(view.size() * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        // Passing only DrawChildren leaves out the window background, which would otherwise fill
        // the transparent image and make the ink box the whole square.
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Enlarged eight times without smoothing, for a person to look at. The measurements use
        // the unscaled image.
        QImage large = image.scaled(image.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        large.save(QString::fromStdString((screensFolder() / ("mark-" + std::string(c.name) + ".png")).string()));
        const QRect box = inkBox(image);
        // For size 15 the side is 30, so the longer axis of the ink must span at least 28 pixels.
        const int side = static_cast<int>(c.size * 2);
        // The ink touches the square on its wider axis and is centred on both.
        EXPECT_GE(std::max(box.width(), box.height()), side - 2) << box.width() << "x" << box.height();
        // QRect's centre rounds down: ink filling pixels 0 to 29 has its centre at 14, while side
        // / 2 is 15. The tolerance of 1.5 takes in that offset.
        EXPECT_NEAR(box.center().x(), side / 2.0, 1.5);
        EXPECT_NEAR(box.center().y(), side / 2.0, 1.5);
        if (c.mark == AgentMarkView::Mark::codex) {
            // The gradient runs from a light violet at the top to a deep blue at the bottom.
            auto meanRed = [&](int fromRow, int toRow) {
                // Only fully opaque pixels count, because a softened edge would mix coverage into
                // the colour being averaged.
                long sum = 0, count = 0;
                for (int y = fromRow; y < toRow; ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (qAlpha(image.pixel(x, y)) == 255) {
                            sum += qRed(image.pixel(x, y));
                            ++count;
                        }
                // A band with no opaque pixel gives -1, below any real mean, and the division by
                // zero is avoided.
                return count ? sum / count : -1;
            };
            // Compares the top and bottom quarters of the ink. With a box of rows 0 to 29 the
            // quarter is 7, so this reads rows 0 to 6 and the next call rows 22 to 29. The end row
            // is exclusive, hence the + 1 on bottom(), which is itself the last row.
            const long top = meanRed(box.top(), box.top() + box.height() / 4);
            const long bottom = meanRed(box.bottom() - box.height() / 4, box.bottom() + 1);
            EXPECT_GT(top, bottom + 40) << top << " " << bottom;
        } else {
            const QColor middle(image.pixel(box.center().x(), box.center().y()));
            EXPECT_TRUE(near(middle, Theme::claudeCoral(ColorScheme::dark), 8)) << middle.name().toStdString();
        }
    }
}

TEST_F(CardDrawingTest, InlineMarkdownBecomesFormatsAndOnlyWebLinksOpen) {
    // One input exercises code, link and emphasis together. The markers and the link target leave
    // the text, so every format's position counts in the rendered string, not in the source.
    const auto rendered = InlineMarkdown::render("run `make` per [the docs](https://x.dev/d) *now*", 11.5);
    EXPECT_EQ(rendered.text, QStringLiteral("run make per the docs now"));
    // Stops the test on a wrong count, since the three entries are indexed next, in text order.
    ASSERT_EQ(rendered.formats.size(), 3);
    const auto& code = rendered.formats[0];
    // "run " takes positions 0 to 3, so "make" starts at 4 and runs for 4 characters once the
    // backticks are gone.
    EXPECT_EQ(code.start, 4);
    EXPECT_EQ(code.length, 4);
    EXPECT_EQ(code.format.font().pixelSize(), 11);  // half a point smaller than the text
    EXPECT_EQ(code.format.font().weight(), QFont::Medium);
    EXPECT_TRUE(code.format.fontFixedPitch() || QFontInfo(code.format.font()).fixedPitch());
    EXPECT_EQ(code.format.foreground().color(), Theme::codeText(ColorScheme::dark));
    const auto& link = rendered.formats[1];
    EXPECT_EQ(rendered.text.mid(link.start, link.length), QStringLiteral("the docs"));
    EXPECT_EQ(link.format.anchorHref(), QStringLiteral("https://x.dev/d"));
    EXPECT_EQ(link.format.foreground().color(), Theme::running());
    EXPECT_FALSE(link.format.fontUnderline());
    EXPECT_TRUE(rendered.formats[2].format.fontItalic());

    // The text scale is global state. The check after it is a non-fatal EXPECT, so a failure still
    // reaches the line that puts the scale back to 1.0 for later tests.
    Theme::setTextScale(1.25);
    EXPECT_EQ(InlineMarkdown::render("a `b`", 11.5).formats[0].format.font().pixelSize(), 14);  // 11 × 1.25
    Theme::setTextScale(1.0);
    // The byte 0xFF can't occur in valid UTF-8. The whole input then falls back to plain text: no
    // formats, and the backticks around x stay visible.
    const auto rejected = InlineMarkdown::render("bad \xff `x`", 11.5);
    EXPECT_TRUE(rejected.formats.isEmpty());
    EXPECT_TRUE(rejected.text.endsWith(QStringLiteral("`x`")));

    const std::pair<const char*, bool> links[] = {
        {"https://example.org/a", true}, {"HTTP://example.org", true},    {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},   {"mailto:a@example.org", false}, {"https://", false},
        {"ftp://example.org", false},    {"relative/path", false},
    };
    for (const auto& [target, opens] : links) EXPECT_EQ(InlineMarkdown::opensLink(target), opens) << target;
}

// Command before diff before summary; each cut to its lines; controls shown as escapes while the
// risk check still reads the text as sent.
TEST_F(CardDrawingTest, MainTextPicksOneFieldAndCutsIt) {
    PermissionRequest both = request("Bash");
    both.command = "make deploy";
    both.diff = "+ new line";
    PermissionCardView& first = cardFor(both);
    EXPECT_TRUE(shown<ClampedText>(first, "command"));
    EXPECT_FALSE(shown<ClampedText>(first, "diff"));
    // Later questions without a first one make no question form.
    PermissionRequest laterOnly = request("Bash");
    laterOnly.command = "make";
    laterOnly.laterQuestions = std::vector<QuestionPrompt>{QuestionPrompt{"Why?", std::nullopt, {}, false}};
    EXPECT_EQ(cardFor(laterOnly).form(), PermissionCardView::Form::permission);

    std::string longDiff;
    // Ten lines go in and six come out, the last one ending in an ellipsis to show that more
    // follows.
    for (int i = 0; i < 10; ++i) longDiff += "+ line " + std::to_string(i) + "\n";
    PermissionRequest diff = request("Edit");
    diff.diff = longDiff;
    PermissionCardView& second = cardFor(diff);
    auto* diffText = shown<ClampedText>(second, "diff");
    ASSERT_TRUE(diffText);
    // lines() takes a width and returns the text as laid out for it, after wrapping and cutting;
    // fullText() further down returns the uncut text.
    auto lines = diffText->lines(300);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
    picture(second, "permission-diff");

    PermissionRequest summary = request("WebFetch");
    // Forty letters without a space, followed by ordinary words, make the text too long for a
    // single line at this width. The summary is cut to two lines.
    summary.summary = std::string(40, 'w') + " fetch a very long address and then some more words to wrap over lines";
    PermissionCardView& third = cardFor(summary, 200);
    auto* summaryText = shown<ClampedText>(third, "summary");
    ASSERT_TRUE(summaryText);
    EXPECT_EQ(summaryText->lines(180).size(), 2);

    std::string longCommand;
    // Twelve pieces make about 120 characters ahead of the push, so the risky part comes late in a
    // command that is cut to five lines.
    for (int i = 0; i < 12; ++i) longCommand += "echo " + std::to_string(i) + " && ";
    PermissionRequest command = request("Bash");
    // U+202E reverses the display direction of what follows. Placed straight after --force, it
    // tests that the card writes it out as an escape while the force push is still recognised.
    command.command = longCommand + "git push --force\u202E origin";
    PermissionCardView& fourth = cardFor(command, 240);
    auto* commandText = shown<ClampedText>(fourth, "command");
    ASSERT_TRUE(commandText);
    EXPECT_TRUE(commandText->fullText().contains(QStringLiteral("--force\u27E8U+202E\u27E9 origin")));
    EXPECT_EQ(commandText->lines(200).size(), 5);
    EXPECT_TRUE(commandText->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Still risky by the text as sent.
    EXPECT_TRUE(shown<QWidget>(fourth, "riskLine"));
    picture(fourth, "permission-long-command");
}

TEST_F(CardDrawingTest, AnMcpToolIsAllowedInWordsAndOtherToolsByTheirRule) {
    PermissionRequest mcp = request("mcp__github__create_issue");
    PermissionCardView& view = cardFor(mcp);
    picture(view, "permission-mcp");
    auto* line = shown<AlwaysLine>(view, "alwaysLine");
    ASSERT_TRUE(line);
    // The expected wording is taken from the rule generator rather than written out, so the
    // tooltip must match the rule that would be recommended for this very request. value() throws
    // if there is none, which fails the test.
    const RuleCandidate rule = RuleGeneralizer::recommended(mcp).value();
    EXPECT_TRUE(line->accessibleName().startsWith(QStringLiteral("Always allows ")))
        << line->accessibleName().toStdString();
    EXPECT_EQ(shownTip(line->toolTip()), QString::fromStdString(rule.summary));
    GateButton* always = nullptr;
    // Both conditions matter: the accessible name picks the button, and visibility makes sure it
    // is one the user could press.
    for (auto* b : view.findChildren<GateButton*>())
        if (b->accessibleName() == QStringLiteral("Always") && b->isVisibleTo(&view)) always = b;
    ASSERT_TRUE(always);
    EXPECT_TRUE(shownTip(always->toolTip()).endsWith(QStringLiteral(" from now on")));
    // Agent text in a tooltip is never taken for markup.
    const QString markup = QStringLiteral("<b>x</b> & <img src=y>");
    EXPECT_EQ(shownTip(plainToolTip(markup)), markup);

    // A long rule is shortened in the middle, keeping both ends.
    PermissionRequest bash = request("Bash");
    // The script name is one long word that can't be broken at a space, so a 260-wide card has to
    // shorten the rule to fit.
    bash.command = "npm run build:production-bundle-with-every-optional-plugin --verbose";
    PermissionCardView& narrow = cardFor(bash, 260);
    auto* alwaysLine = shown<AlwaysLine>(narrow, "alwaysLine");
    ASSERT_TRUE(alwaysLine);
    picture(narrow, "permission-always-narrow");
    // The pieces as drawn: the fixed lead-in first, then the rule. Only the rule is shortened, and
    // keeping "Bash(npm" and "*)" lets the reader see both the tool and the wildcard.
    const QStringList parts = alwaysLine->shown();
    EXPECT_EQ(parts[0], QStringLiteral("Always writes "));
    EXPECT_TRUE(parts[1].contains(QChar(0x2026))) << parts[1].toStdString();
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("Bash(npm")));
    EXPECT_TRUE(parts[1].endsWith(QStringLiteral("*)")));
}

// An MCP tool's name is the agent's text too: an override in it shows as an escape on the
// "Always allows" line and in what a screen reader hears, never acting on the line.
TEST_F(CardDrawingTest, TheAlwaysLineOfAnMcpToolShowsAnOverrideAsAnEscape) {
    // The override sits inside the server part of the name. That part is shown capitalised, so the
    // expected text begins with "Git", then the escape, then "hub".
    PermissionRequest mcp = request("mcp__git\u202Ehub__create_issue");
    PermissionCardView& view = cardFor(mcp);
    auto* line = shown<AlwaysLine>(view, "alwaysLine");
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->accessibleName().contains(QStringLiteral("Git\u27E8U+202E\u27E9hub")))
        << line->accessibleName().toStdString();
    // What is drawn may be shortened in the middle, but never holds the raw override.
    for (const QString& text : {line->accessibleName(), line->shown().join(QString())})
        EXPECT_FALSE(text.contains(QChar(0x202E))) << text.toStdString();
}

// A command that holds a token shows it masked, and "Always" gives way to a sentence saying why
// no rule is offered.
TEST_F(CardDrawingTest, ACredentialIsMaskedAndNeverOfferedAsARule) {
    PermissionRequest bash = request("Bash");
    bash.command = "export TOKEN=ghp_s3cretValue && deploy";
    // The summary repeats the token, because a card that masked only the command could still leak
    // it through a label or tooltip built from the summary.
    bash.summary = "Run export TOKEN=ghp_s3cretValue && deploy";
    PermissionCardView& card = cardFor(bash);
    picture(card, "permission-credential");
    auto* command = shown<ClampedText>(card, "command");
    ASSERT_TRUE(command);
    // Three bullets stand in for the value whatever its length, and the variable name and the rest
    // of the command stay readable.
    EXPECT_EQ(command->fullText(), QStringLiteral("export TOKEN=\u2022\u2022\u2022 && deploy"));
    // Goes through every label, hidden ones included, and through the accessible name and tooltip,
    // which carry text that a picture would not reveal.
    for (auto* label : card.findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("s3cret"))) << label->text().toStdString();
        EXPECT_FALSE(label->accessibleName().contains(QStringLiteral("s3cret")));
        EXPECT_FALSE(label->toolTip().contains(QStringLiteral("s3cret")));
    }
    // Visibility is not consulted here, so a hidden Always button would fail too.
    for (auto* b : card.findChildren<GateButton*>())
        EXPECT_NE(b->accessibleName(), QStringLiteral("Always")) << "no Always button";
    EXPECT_FALSE(shown<AlwaysLine>(card, "alwaysLine"));
    auto* why = shown<ClampedText>(card, "noAlwaysLine");
    ASSERT_TRUE(why);
    EXPECT_EQ(why->fullText(), QString::fromStdString(RuleGeneralizer::credentialSentence()));

    // A header's value is masked; "Always" stays, with a rule that leaves the value out.
    PermissionRequest curl = request("Bash");
    // The mask covers the header's entire value, the word Bearer included, and stops at the
    // closing quote so that the address stays visible.
    curl.command = "curl -H 'Authorization: Bearer abc.def' https://api.example/v1";
    PermissionCardView& header = cardFor(curl);
    picture(header, "permission-credential-header");
    ASSERT_TRUE(shown<ClampedText>(header, "command"));
    EXPECT_EQ(shown<ClampedText>(header, "command")->fullText(),
              QStringLiteral("curl -H 'Authorization: \u2022\u2022\u2022' https://api.example/v1"));
    auto* line = shown<AlwaysLine>(header, "alwaysLine");
    ASSERT_TRUE(line);
    // The pieces are joined first, so a value split between two of them would still be found.
    EXPECT_FALSE(line->shown().join(QString()).contains(QStringLiteral("abc.def")));
    EXPECT_FALSE(shown<ClampedText>(header, "noAlwaysLine"));
}

}  // namespace
}  // namespace corvane::test
