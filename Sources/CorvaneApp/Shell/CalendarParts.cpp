/*
 * Puts the calendar widget together from a store that loads late, a model over that store and the
 * widget over the model. The model reaches the desktop through a table of actions, built here from
 * Qt process calls and xdg-mime, to which the constructor adds the application's own hooks. The
 * model is started last, once the widget exists.
 */
#include "CorvaneApp/Shell/CalendarParts.hpp"

#include <QProcess>
#include <QStandardPaths>
#include <chrono>

#include "CorvaneApp/CalendarStore/CalendarStoreOnDemand.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidget.hpp"
#include "Platform/Calendar/CalendarStore.hpp"

namespace corvane {

CalendarWidgetModel::Actions CalendarParts::desktopActions() {
    CalendarWidgetModel::Actions actions;
    // The arguments go to the program as a list, with no shell between, so spaces and quotes in
    // them need no escaping. The result says whether the program could be started, not how it
    // ended.
    actions.run = [](const std::string& program, const std::vector<std::string>& arguments) {
        QStringList list;
        for (const auto& argument : arguments) list << QString::fromStdString(argument);
        return QProcess::startDetached(QString::fromStdString(program), list);
    };
    actions.hasProgram = [](const std::string& program) {
        return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
    };
    // Blocks the caller for up to two seconds, and half a second more after a kill. For the scheme
    // "webcal" the question is about x-scheme-handler/webcal; an exit code of 0 with empty output
    // counts as no handler.
    actions.handlesScheme = [](const std::string& scheme) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                 QStringLiteral("x-scheme-handler/") + QString::fromStdString(scheme)});
        if (!query.waitForFinished(2000)) {
            query.kill();
            query.waitForFinished(500);
            return false;
        }
        return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
    };
    // The handler of calendar files, as the desktop's own settings name it; asked again at most once
    // a minute, since every event row asks whether a click opens anything.
    actions.calendarProgram = [known = std::optional<std::string>(),
                               askedAt = std::optional<std::chrono::steady_clock::time_point>()]() mutable {
        const auto now = std::chrono::steady_clock::now();
        if (askedAt && now - *askedAt < std::chrono::minutes(1)) return known;
        // Noted before the query runs, so a timeout or an unusable answer is also kept for the
        // minute instead of blocking each caller again.
        askedAt = now;
        known.reset();
        QProcess query;
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/calendar")});
        if (!query.waitForFinished(2000)) {
            query.kill();
            query.waitForFinished(500);
            return known;
        }
        const QString id = QString::fromUtf8(query.readAllStandardOutput().trimmed());
        // The answer has to be a plain desktop file name such as "calendar.desktop"; one with a
        // slash would be a path, not an id to look up.
        if (query.exitCode() != 0 || !id.endsWith(QStringLiteral(".desktop")) || id.contains(QLatin1Char('/')))
            return known;
        const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
        if (!entry.isEmpty()) known = entry.toStdString();
        return known;
    };
    return actions;
}

CalendarParts::CalendarParts(Hooks hooks) {
    // libecal loads with the calendar store module, on a thread of its own once the widget first
    // asks and the island's first frame is drawn, rather than at start.
    auto store = std::make_unique<CalendarStoreOnDemand>();
    // Called before the move, while the pointer still has the on-demand type; store_ is declared
    // as a plain CalendarStore.
    store->waitForFirstFrame();
    store_ = std::move(store);
    CalendarWidgetModel::Actions actions = desktopActions();
    actions.openPermissions = hooks.openPermissions;
    actions.usage = hooks.usage;
    actions.firstSteps = hooks.firstSteps;
    model_ = std::make_unique<CalendarWidgetModel>(*store_, *hooks.defaults, std::move(actions));
    CalendarViewServices services;
    services.reduceMotion = hooks.reduceMotion;
    services.moments = hooks.moments;
    services.chooseCalendars = hooks.chooseCalendars;
    widget_ = std::make_shared<CalendarWidget>(*model_, services);
    model_->start();
}

// The model holds on to the store it was given by reference, so it goes first.
CalendarParts::~CalendarParts() {
    model_.reset();
    store_.reset();
}

}  // namespace corvane
