#pragma once

#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>
#include <QWidget>

#include "WindowLayouts/LayoutGeometry.hpp"

namespace corvane {

class PanelWindowLayer;

// The preview of a target frame: a translucent rounded outline 4 inside the frame with the
// layout's name on a pill in its middle.
class WindowLayoutOutline final : public QWidget {
    Q_OBJECT
public:
    explicit WindowLayoutOutline(QWidget* parent = nullptr);
    void setName(const QString& name);
    const QString& name() const { return name_; }
    // Without a compositor the translucent fill is drawn opaque (as it would look over black).
    void setOpaque(bool opaque);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    bool opaque_ = false;
};

// The preview's window, made at the first show: no focus, no input, above other windows, on every
// desktop. It fades in where it belongs and glides from one target to the next.
class WindowLayoutOutlineWindow final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMilliseconds = 150;

    explicit WindowLayoutOutlineWindow(PanelWindowLayer* layer = nullptr, QObject* parent = nullptr);
    ~WindowLayoutOutlineWindow() override;

    // `frame` in screen space.
    void show(const LayoutRect& frame, const QString& name);
    // At once, without animation; nothing when it is not showing.
    void hide();
    bool isShowing() const;
    WindowLayoutOutline* view() const { return view_.data(); }

private:
    PanelWindowLayer* layer_;
    QPointer<WindowLayoutOutline> view_;
    QPointer<QPropertyAnimation> animation_;
};

}  // namespace corvane
