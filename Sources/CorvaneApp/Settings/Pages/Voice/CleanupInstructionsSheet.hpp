#pragma once

#include <QDialog>
#include <functional>

class QPlainTextEdit;

namespace corvane {

class LookButton;
class VoicePageModels;

// The tidy-up instructions, edited in place: every change is stored at once, "Done" (Ctrl+Return,
// since Return types a line break) only closes, Escape closes too and keeps the text, and "Back to
// default" is the one way back. Window-modal over the Voice page. Main thread only.
class CleanupInstructionsSheet final : public QDialog {
    Q_OBJECT
public:
    CleanupInstructionsSheet(VoicePageModels& dictation, std::function<void()> onDone, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return editor_; }
    LookButton* backToDefault() const { return backToDefault_; }
    LookButton* done() const { return done_; }

    // Shows the model's text again when it changed elsewhere.
    void sync();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VoicePageModels& dictation_;
    std::function<void()> onDone_;
    QPlainTextEdit* editor_;
    LookButton* backToDefault_;
    LookButton* done_;
};

}  // namespace corvane
