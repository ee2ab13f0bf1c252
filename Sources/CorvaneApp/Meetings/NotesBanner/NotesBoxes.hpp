#pragma once

#include <QWidget>

namespace corvane {

// The frame around the notes-being-taken card: 10 points inside, a rounded box tinted with the
// assistant's violet while notes are taken (a gradient from 14 % to 5 %) and a quiet white 6 %
// while they are paused.
class NotesCardBox final : public QWidget {
    Q_OBJECT
public:
    explicit NotesCardBox(QWidget* content, bool live, QWidget* parent = nullptr);
    void setLive(bool live);
    bool isLive() const { return live_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool live_;
};

// The frame around a banner row or the notes-ready card: 10 points left and right, 7 above and
// below, on white at 6 %.
class BannerBox final : public QWidget {
    Q_OBJECT
public:
    explicit BannerBox(QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
