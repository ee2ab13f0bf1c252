/*
 * Builds the settings rows for software updates: the automatic-check switch, the time of the last
 * check with its button, and an optional status line. The constructor fills the rows from the
 * values it is given; user actions leave through the binding and the onCheck callback. The widgets
 * are children of the section, so Qt deletes them along with it.
 */
#include "CorvaneApp/Updates/UpdatesSection.hpp"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

UpdatesSection::UpdatesSection(Binding checksAutomatically, std::optional<Date> lastCheck, bool canCheck,
                               std::optional<std::string> statusLine, std::function<void()> onCheck, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    automatic_ = new QCheckBox(q(l10n::tr("Check for updates automatically")), this);
    automatic_->setObjectName(QStringLiteral("updates"));
    // A binding without a getter shows the switch as off.
    automatic_->setChecked(checksAutomatically.get ? checksAutomatically.get() : false);
    // The switch writes through the binding only and reads its state back from it.
    connect(automatic_, &QCheckBox::toggled, this, [this, checksAutomatically](bool on) {
        if (checksAutomatically.set) checksAutomatically.set(on);
        if (checksAutomatically.get) {
            // The value read back may differ from the one just set, for instance when the setter
            // refused it. Signals are blocked because putting the box back would otherwise emit
            // toggled again and re-enter this handler.
            QSignalBlocker quiet(automatic_);
            automatic_->setChecked(checksAutomatically.get());
        }
    });
    column->addWidget(automatic_);

    auto* row = new QHBoxLayout();
    auto* texts = new QVBoxLayout();
    texts->addWidget(new QLabel(q(l10n::tr("Last checked")), this));
    lastChecked_ = new QLabel(q(lastCheckLabel(lastCheck)), this);
    texts->addWidget(lastChecked_);
    row->addLayout(texts, 1);
    checkNow_ = new QPushButton(q(l10n::tr("Check now")), this);
    checkNow_->setEnabled(canCheck);
    connect(checkNow_, &QPushButton::clicked, this, [onCheck] {
        if (onCheck) onCheck();
    });
    row->addWidget(checkNow_);
    column->addLayout(row);

    // Without a status line no label is created here, so the layout keeps no empty row.
    if (statusLine) {
        status_ = new QLabel(q(*statusLine), this);
        status_->setWordWrap(true);
        column->addWidget(status_);
    }
}

std::vector<std::string> UpdatesSection::notes() {
    return {
        l10n::tr("Corvane asks once, on its second launch, whether it may check for updates \u2014 and does nothing "
                 "if you say no. A check fetches one small file and sends nothing about you."),
        l10n::tr("Whatever arrives is checked against a signing key built into this copy of the app, so a web host "
                 "that has been taken over can serve anything it likes and the update is refused rather than run."),
    };
}

std::string UpdatesSection::lastCheckLabel(const std::optional<Date>& lastCheck) {
    if (!lastCheck) return l10n::tr("Never");
    // Qt takes whole milliseconds, so a fraction is rounded to the nearest one: 1500.6 becomes
    // 1501. The resulting moment is in local time.
    auto moment = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(lastCheck->milliseconds())));
    // Spanish texts get Spanish date and time formats whatever the system's locale is; every other
    // language follows the system.
    QLocale locale = l10n::currentLanguage() == "es" ? QLocale(QLocale::Spanish) : QLocale::system();
    return (locale.toString(moment.date(), QLocale::ShortFormat) + QStringLiteral(", ") +
            locale.toString(moment.time(), QLocale::ShortFormat))
        .toStdString();
}

}  // namespace corvane

#include "moc_UpdatesSection.cpp"
