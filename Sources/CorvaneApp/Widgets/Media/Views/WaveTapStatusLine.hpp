#pragma once

#include <QString>
#include <QWidget>
#include <string>

namespace corvane {

class ProblemCard;

// What the reactive wave hears, under the wave switch in the settings: a quiet note with the
// waveform symbol, or a problem card when the tap hears nothing it should. There is no settings
// place on this desktop that gives the tap the player's sound, so the card carries no button.
class WaveTapStatusLine final : public QWidget {
    Q_OBJECT
public:
    static constexpr double fontSize = 11;
    static constexpr int sidePadding = 12;
    static constexpr int symbolGap = 5;

    WaveTapStatusLine(std::string status, bool isProblem, bool needsPermission, QWidget* parent = nullptr);

    const std::string& status() const { return status_; }
    bool isProblem() const { return isProblem_; }
    // The problem card when it is one; null for the note.
    ProblemCard* card() const { return card_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The note's text rectangle for a width, and its symbol's square.
    QRectF textRect(int width) const;

    std::string status_;
    bool isProblem_;
    ProblemCard* card_ = nullptr;
};

}  // namespace corvane
