#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesRedoRules.hpp"

class QLabel;

namespace corvane {

// A small turning arc: the notes tab's busy sign, `side` points across.
class CallNotesSpinner final : public QWidget {
    Q_OBJECT

public:
    explicit CallNotesSpinner(double side, QColor colour, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double side_;
    QColor colour_;
    QTimer tick_;
    int angle_ = 0;
};

// The capsule that has a call's notes written again online, and under it, at the trailing edge,
// the sentence the library kept about the last redo of this call. It follows the library's redo
// state: refused while any call is written again, a spinner and "Writing them again…" while this
// one is.
class CallNotesRedoButton final : public QWidget {
    Q_OBJECT

public:
    CallNotesRedoButton(CallNotesLibrary* library, CallNotesLibrary::Call call, std::string title,
                        QWidget* parent = nullptr);

    CallNotesRedoRules::State state() const;
    QAbstractButton* button() const { return button_; }
    QString shownLabel() const;
    // The outcome sentence, hidden when there is none.
    QLabel* outcome() const { return outcome_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QPointer<CallNotesLibrary> library_;
    CallNotesLibrary::Call call_;
    std::string title_;
    QAbstractButton* button_;
    QLabel* outcome_;
};

}  // namespace corvane
