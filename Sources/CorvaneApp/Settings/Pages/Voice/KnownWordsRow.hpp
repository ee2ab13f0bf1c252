#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Settings/Look/LookRows.hpp"

class QLineEdit;

namespace corvane {

class DefaultsStore;
class LookButton;

// The words to know: the person's names and words as chips, each with a remove button, and a field
// that adds more. Built without a list it reads "meetings.knownWords" and writes every change
// there at once; built with one (canned pictures) it shows changes and never writes. It reads the
// stored list once, when made. Main thread only.
class KnownWordsRow final : public LookRowBox {
    Q_OBJECT
public:
    KnownWordsRow(DefaultsStore* defaults, std::optional<std::vector<std::string>> words, QWidget* parent = nullptr);

    const std::vector<std::string>& words() const { return words_; }
    bool saves() const { return saves_; }
    QLineEdit* field() const { return field_; }
    LookButton* addButton() const { return add_; }
    // The chips' remove buttons, in list order.
    std::vector<QAbstractButton*> removeButtons() const;
    // Whether the word at `index` shows the keyboard ring (its remove button has the focus).
    bool ringsWord(size_t index) const;

    // Adds what the field holds, then empties it.
    void add();
    void remove(const std::string& word);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save(std::vector<std::string> words);
    void rebuildChips();
    void draftChanged();

    DefaultsStore* defaults_;
    bool saves_;
    std::vector<std::string> words_;
    QWidget* chips_;
    QWidget* fieldBox_;
    QLineEdit* field_;
    LookButton* add_;
};

}  // namespace corvane
