#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Widgets/Sound/Views/FaderConsoleView.hpp"

class QVBoxLayout;

namespace corvane {

class CardHeader;
class MotionAnimation;
class TextLabel;

// The device control of the sound card's header: the current output as a pill beside the title or
// as a full-width row under it, a button that opens the chooser when there is more than one output.
class OutputDeviceControl final : public QAbstractButton {
    Q_OBJECT
public:
    OutputDeviceControl(QString device, bool canSwitch, bool isChoosing, bool stacked, QWidget* parent = nullptr);
    bool canSwitch() const { return canSwitch_; }
    bool stacked() const { return stacked_; }
    QString chevron() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QString device_;
    bool canSwitch_;
    bool isChoosing_;
    bool stacked_;
};

// The card's header: the "Sound" title with the output device beside it, or under it when the card
// fills a shared row.
class SoundCardHeader final : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        std::optional<std::string> device;
        bool canSwitch = false;
        bool isChoosing = false;
        bool stacked = false;
        std::function<void()> toggle = {};
    };
    explicit SoundCardHeader(Fields fields, QWidget* parent = nullptr);
    const Fields& fields() const { return fields_; }
    CardHeader* header() const { return header_; }
    OutputDeviceControl* control() const { return control_; }

private:
    Fields fields_;
    CardHeader* header_ = nullptr;
    OutputDeviceControl* control_ = nullptr;
};

// One output in the chooser.
struct OutputChoice {
    std::string id;
    std::string name;
    bool isCurrent = false;
    bool operator==(const OutputChoice&) const = default;
};

// One row of the chooser: a check for the current output and its name; a click picks it.
class OutputChoiceRow final : public QAbstractButton {
    Q_OBJECT
public:
    OutputChoiceRow(OutputChoice choice, QWidget* parent = nullptr);
    const OutputChoice& choice() const { return choice_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OutputChoice choice_;
};

// The chooser: every output, the current one first.
class OutputDeviceList final : public QWidget {
    Q_OBJECT
public:
    OutputDeviceList(std::vector<OutputChoice> choices, std::function<void(const std::string&)> choose = {},
                     QWidget* parent = nullptr);
    const std::vector<OutputChoiceRow*>& rows() const { return rows_; }

private:
    std::vector<OutputChoiceRow*> rows_;
};

// "This output's volume is set on the device itself."
class OwnVolumeNote final : public QWidget {
    Q_OBJECT
public:
    explicit OwnVolumeNote(QWidget* parent = nullptr);
    static const QString& sentence();
    TextLabel* label() const { return label_; }

private:
    TextLabel* label_;
};

// The sound card of the home tab over the sound models: the header with the output, the chooser,
// the own-volume note and the mixer, on the home-card ground. The chooser's open state lives only as
// long as the card; it closes when an output is picked, when fewer than two outputs remain and when
// the card leaves the screen.
class SoundSectionView final : public QWidget {
    Q_OBJECT
public:
    explicit SoundSectionView(SoundModels models, QWidget* parent = nullptr);
    ~SoundSectionView() override;

    // Whether the card has anything to show for these models.
    static bool hasSomethingToShow(const SoundModels& models);
    static std::vector<OutputChoice> choices(const AudioOutputModel& output);

    bool choosing() const { return choosing_; }
    void setChoosing(bool choosing);
    SoundCardHeader* header() const { return header_; }
    OutputDeviceList* chooser() const { return chooser_; }
    OwnVolumeNote* note() const { return note_; }
    FaderConsoleView* console() const { return console_; }
    QWidget* card() const { return card_; }
    // Reads the models again (their change signals do this by themselves).
    void refresh();

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildTop();
    void choose(const std::string& uid);
    void animateChooser(bool open);

    SoundModels models_;
    QPointer<AudioOutputModel> output_;
    QPointer<AppVolumeModel> mixer_;
    bool choosing_ = false;
    bool fillsRow_ = false;
    size_t deviceCount_ = 0;
    QWidget* card_ = nullptr;
    QWidget* inner_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    SoundCardHeader* header_ = nullptr;
    QWidget* chooserHolder_ = nullptr;
    OutputDeviceList* chooser_ = nullptr;
    QWidget* spacer_ = nullptr;
    OwnVolumeNote* note_ = nullptr;
    FaderConsoleView* console_ = nullptr;
    MotionAnimation* opening_ = nullptr;
};

}  // namespace corvane
