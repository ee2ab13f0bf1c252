#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "Island/DropBoxValues.hpp"

namespace corvane {

class IslandDropState;

// One chip of the picture row: the format's label centred, shrinking to 80 % before it is cut;
// tinted with a 1.5-pt border while the pointer is over its target. It takes no clicks.
class PictureChip final : public QWidget {
    Q_OBJECT
public:
    PictureChip(std::string label, bool on, QWidget* parent = nullptr);
    const std::string& label() const { return label_; }
    bool isOn() const { return on_; }
    void setOn(bool on);
    // The label's font after shrinking to fit the chip (never under 80 % of its size).
    QFont fittedFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string label_;
    bool on_ = false;
};

// While pictures are dragged over the open island: a caption that says what a drop will do and a
// chip per target of the offer, in equal columns 6 pt apart on one 30-pt line. The island's drop
// handling finds the chip under the pointer from the frame this row reports, so the row only draws.
class PictureFormatRow final : public QWidget {
    Q_OBJECT
public:
    explicit PictureFormatRow(IslandDropState& drop, QWidget* parent = nullptr);
    ~PictureFormatRow() override;

    static constexpr int chipHeight = 30;
    static constexpr int spacing = 6;

    QString caption() const;
    bool captionIsAction() const;
    const std::vector<PictureChip*>& chips() const { return chips_; }
    QRect chipArea() const;
    int heightFor() const;
    // Publishes the chip area's frame in the panel window now.
    void publishFrame();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void placeChips();
    void light();

    IslandDropState& drop_;
    std::vector<PictureChip*> chips_;
    std::vector<PictureTarget> targets_;
};

}  // namespace corvane
