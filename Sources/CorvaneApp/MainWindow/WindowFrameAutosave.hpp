#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class DefaultsStore;

// Remembers a window's frame in the settings under a name, and gives it back at the next launch:
// every move or resize is saved (a moment after the last one), and restore() applies the saved
// frame when it still fits a screen. The frame is stored as {"x","y","width","height"} in pixels.
class WindowFrameAutosave final : public QObject {
    Q_OBJECT
public:
    WindowFrameAutosave(QWidget* window, DefaultsStore& store, std::string name, QObject* parent = nullptr);

    // Applies the saved frame; false when none is saved or it no longer fits any screen.
    bool restore();
    void saveNow();

    static std::optional<QRect> savedFrame(const DefaultsStore& store, const std::string& name);
    // The saved frame made usable: at least `minimum` in size, and kept only when a part of it
    // of at least 40 by 40 pixels lies on one of the screens' free areas.
    static std::optional<QRect> usableFrame(const QRect& saved, const QSize& minimum,
                                            const std::vector<QRect>& screens);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    DefaultsStore& store_;
    std::string name_;
    QTimer saveTimer_;
};

}  // namespace corvane
