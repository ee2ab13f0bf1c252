#pragma once

#include <QAbstractButton>
#include <QTest>

#include "CorvaneApp/SessionCards/SessionCardParts.hpp"
#include "CorvaneApp/SessionCards/SessionCards.hpp"
#include "GateCardTestSupport.hpp"

namespace corvane::test {

// The gate card fixture with the terminals recorded instead of reached.
class SessionCardTest : public GateCardTest {
protected:
    void SetUp() override {
        GateCardTest::SetUp();
        // A model of our own over the same bridge, whose jumps land in `jumps`.
        model.reset();
        AppModelEnvironment made;
        made.defaults = defaults.get();
        made.saveDelay = 0.2;
        made.livenessPause = 3600;
        made.captureProcesses = [] { return std::optional<ProcessSnapshot>(ProcessSnapshot{}); };
        made.terminals.jump = [this](const AgentSession& s, AppModel::Completion done) {
            jumps->push_back(s.id);
            done(std::nullopt);
        };
        made.terminals.openTerminalRunningClaude = [this](const std::optional<std::string>& prompt,
                                                          AppModel::Completion done) {
            opened->push_back(prompt.value_or(""));
            done(std::nullopt);
        };
        model = std::make_unique<AppModel>(bridge, std::move(made));
        model->start();
    }

    std::shared_ptr<std::vector<std::string>> jumps = std::make_shared<std::vector<std::string>>();
    // The new terminals opened, by their prompts.
    std::shared_ptr<std::vector<std::string>> opened = std::make_shared<std::vector<std::string>>();

    static AgentSession made(SessionStatus status, const std::string& id = "s1") {
        AgentSession s;
        s.id = id;
        s.agent = AgentKind::claudeCode;
        s.projectName = "corvane";
        s.cwd = "/work/corvane";
        s.status = status;
        s.title = "Fix the **flaky** build";
        s.lastActivity = Date::now().addingSeconds(-7 * 60 - 5);
        s.startedAt = Date::now().addingSeconds(-(2 * 3600 + 15 * 60 + 3));
        s.terminal = TerminalInfo{"ghostty", {}, {}, {}};
        s.turns = 3;
        return s;
    }

    // Left press and release at a point of `target`.
    static void click(QWidget* target, QPoint point) {
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
        QCoreApplication::processEvents();
    }

    bool jumpsSettle(size_t count) {
        waitUntil([&] { return jumps->size() >= count; }, std::chrono::milliseconds(300));
        return jumps->size() == count;
    }
};

// A window of the island's width holding one widget, drawn in the dark scheme.
struct Host {
    explicit Host(QWidget* content, int width = 380) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        Theme::pinColorScheme(&window, ColorScheme::dark);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(width, 10);
        window.show();
        settle();
    }
    // The window at the height its content asks for at its width.
    void settle() {
        for (int pass = 0; pass < 3; ++pass) {
            window.resize(window.width(), std::max(10, window.layout()->totalHeightForWidth(window.width())));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    QImage picture(const std::string& name) {
        settle();
        QImage image(window.size() * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(QColor(0, 0, 0));
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        image.save(QString::fromStdString((screensFolder() / ("session-" + name + ".png")).string()));
        return image;
    }
    QWidget window;
};

inline QPoint centreIn(QWidget* root, QWidget* child) { return child->mapTo(root, child->rect().center()); }

// A click where a person would make it: on the widget under the point, which passes what it
// does not take to its parents.
inline void clickAt(QWidget& window, QPoint point) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QWidget* target = window.childAt(point);
    if (!target) target = &window;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&window, point));
    QCoreApplication::processEvents();
}

}  // namespace corvane::test
