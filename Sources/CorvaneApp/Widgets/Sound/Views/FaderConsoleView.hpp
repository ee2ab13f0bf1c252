#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "Audio/AppMix.hpp"
#include "CorvaneApp/Widgets/Sound/SoundCardRules.hpp"
#include "CorvaneApp/Widgets/Sound/Views/LevelRows.hpp"

class QVBoxLayout;
class QHBoxLayout;

namespace corvane {

class AppVolumeModel;
class AudioOutputModel;
class FaderColumn;
class ProblemCard;
class SoundWidgetModel;

// The notice card under the mixer: the combined-output refusal, or a hint that levels may need a
// permission. Nothing when there is no notice.
class LevelsNotice final : public QWidget {
    Q_OBJECT
public:
    explicit LevelsNotice(std::optional<CardNotice> notice, QWidget* parent = nullptr);
    void setNotice(std::optional<CardNotice> notice);
    std::optional<CardNotice> notice() const { return notice_; }
    ProblemCard* card() const { return card_; }

private:
    QVBoxLayout* layout_;
    std::optional<CardNotice> notice_;
    bool built_ = false;
    ProblemCard* card_ = nullptr;
};

// What the mixer shows, as plain values.
struct LevelConsoleValues {
    AppMix::Form form = AppMix::Form::rows;
    std::optional<LevelSource> output;
    std::vector<LevelSource> apps;
    int64_t hidden = 0;
    std::optional<CardNotice> notice;
};

// The mixer in either look over plain values: the rows, or a row of vertical faders with the
// hidden-apps note, and under either the notice card. Values of the same sources in the same look
// update in place, so a drag in progress keeps going.
class LevelConsole final : public QWidget {
    Q_OBJECT
public:
    explicit LevelConsole(LevelConsoleValues values, QWidget* parent = nullptr);
    void setValues(LevelConsoleValues values);

    AppMix::Form form() const { return form_; }
    LevelRows* rows() const { return rows_; }
    FaderColumn* outputColumn() const { return outputColumn_; }
    const std::vector<FaderColumn*>& appColumns() const { return appColumns_; }
    QWidget* divider() const { return divider_; }
    HiddenAppsNote* consoleNote() const { return consoleNote_; }
    LevelsNotice* notice() const { return notice_; }

private:
    void build(LevelConsoleValues values);
    bool sameShape(const LevelConsoleValues& values) const;

    QVBoxLayout* layout_;
    AppMix::Form form_ = AppMix::Form::rows;
    LevelRows* rows_ = nullptr;
    QWidget* faders_ = nullptr;
    FaderColumn* outputColumn_ = nullptr;
    std::vector<FaderColumn*> appColumns_;
    QWidget* divider_ = nullptr;
    HiddenAppsNote* consoleNote_ = nullptr;
    LevelsNotice* notice_ = nullptr;
};

// The three sound models as the mixer reads them.
struct SoundModels {
    AudioOutputModel* output = nullptr;
    AppVolumeModel* mixer = nullptr;
    SoundWidgetModel* sound = nullptr;
};

// The mixer at the foot of the sound card, over the models: it turns their state into level values
// and routes every change back to them, and follows their change signals.
class FaderConsoleView final : public QWidget {
    Q_OBJECT
public:
    FaderConsoleView(SoundModels models, QWidget* parent = nullptr);

    // The values the models give now.
    static LevelConsoleValues values(const SoundModels& models);
    LevelConsole* console() const { return console_; }
    void refresh();

private:
    SoundModels models_;
    QPointer<QObject> outputAlive_, mixerAlive_, soundAlive_;
    LevelConsole* console_;
};

}  // namespace corvane
