#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"

class QKeyEvent;

namespace corvane {

class LookButton;
class LookText;
class ProblemCard;

// A settings row that shows a system-wide shortcut and records a new one from the keyboard.
// Activating the chip starts recording: every key press in the application goes to the recorder
// and nowhere else until it stops. A key with Super, Alt or Ctrl (Shift may come along) becomes
// the shortcut; a key on its own, or with Shift alone, is refused with a sentence and recording
// goes on; Escape on its own cancels; a key the shortcut table does not name is ignored. The
// refusal stays shown after a cancel, until recording starts again or a shortcut is accepted.
class HotkeyRecorder final : public LookRowBox {
    Q_OBJECT
public:
    using Binding = GlobalHotkey::Binding;
    // The caller's check whether a shortcut clashes with another key use of Corvane.
    using Conflict = std::function<std::optional<std::string>(const Binding&)>;

    HotkeyRecorder(const QString& title, Binding binding, Conflict conflict = {}, QWidget* parent = nullptr);
    ~HotkeyRecorder() override;

    const Binding& binding() const { return binding_; }
    // Shows a shortcut changed elsewhere; emits nothing.
    void setBinding(const Binding& binding);
    bool isRecording() const { return recording_; }
    const std::optional<std::string>& lastRejection() const { return lastRejection_; }
    // The sentence under the row: the refusal, else the caller's clash, else none.
    std::optional<std::string> problem() const;
    QString chipText() const;

    void start();
    void stop();
    // One key press while recording (the application-wide filter hands it here).
    void handle(int qtKey, Qt::KeyboardModifiers modifiers);

    // The shortcut code of a Qt key, when the table names it.
    static std::optional<uint32_t> keyCode(int qtKey);
    static uint32_t modifierMask(Qt::KeyboardModifiers modifiers);

    // Told when recording starts and stops.
    std::function<void(bool recording)> onRecordingChanged;
    // Corvane's own system-wide shortcuts are given back while recording and taken again at the
    // stop: a grabbed press would go to the grabber, not to this window.
    void setHotkeyCenter(HotkeyCenter* center) { center_ = center; }

signals:
    void bindingChanged(const corvane::GlobalHotkey::Binding& binding);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    Binding binding_;
    Conflict conflict_;
    bool recording_ = false;
    std::optional<std::string> lastRejection_;
    LookText* title_;
    LookButton* cancel_;
    class ShortcutChip* chip_;
    QPointer<ProblemCard> card_;
    HotkeyCenter* center_ = nullptr;
};

}  // namespace corvane
