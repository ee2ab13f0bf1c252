#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "MeetingStore/RecordingImport.hpp"

namespace corvane {

// The frame of the recording's reading card: a rounded box faintly in the recording colour.
class ReadingCardFrame final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A small drawn piece beside a text, which a screen reader passes over: the card's waveform, a
// heard line's placeholder avatar.
class ReadingMark final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { waveform, someone };
    ReadingMark(Kind kind, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
};

// One step of the reading, drawn whole: the mark of its state, its text shortened in the middle
// when it does not fit (a long file name keeps both ends), and its detail at the trailing edge. A
// screen reader reads it as one element whose value is "Done", "Now" or "To come".
class ReadingStepRow final : public QWidget {
    Q_OBJECT
public:
    ReadingStepRow(RecordingImport::Step step, QWidget* parent = nullptr);

    const RecordingImport::Step& step() const { return step_; }
    // The state as a screen reader says it.
    QString stateWord() const;
    // The text as drawn at the row's width now.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    QFont detailFont() const;
    double detailWidth() const;

    RecordingImport::Step step_;
};

}  // namespace corvane
