#pragma once

#include <QLineEdit>
#include <QWidget>

class QAbstractButton;

namespace corvane {

// A rounded search field: a magnifying glass, the text and a clear button while there is text.
// Escape empties it and gives the focus up; the clear button empties it and keeps the focus.
class SearchField final : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);

    // The placeholder, which is also the field's accessible name.
    void setHint(const QString& hint);
    QString hint() const;
    void setText(const QString& text);
    QString text() const;
    // Gives the field the keyboard focus (each focus request of the owner).
    void takeFocus();
    bool isFocused() const;
    QLineEdit* editor() const { return editor_; }
    QAbstractButton* clearButton() const { return clear_; }

signals:
    // The person changed the text: typing, Escape or the clear button; never setText.
    void textEdited(const QString& text);
    // Down, Return or Enter in the field: the person wants to go on to what the search found.
    void stepsOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* editor_;
    QAbstractButton* clear_;
};

}  // namespace corvane
