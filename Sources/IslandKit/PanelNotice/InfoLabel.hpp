#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "IslandKit/Panel/PanelValues.hpp"

class QTimer;

namespace corvane {

// A number the caller owns and changes, which every ring bound to it follows.
class ObservableNumber final : public QObject {
    Q_OBJECT
public:
    explicit ObservableNumber(double value = 0) : value_(value) {}
    double value() const { return value_; }
    void setValue(double value) {
        if (value == value_) return;
        value_ = value;
        emit changed(value);
    }

signals:
    void changed(double value);

private:
    double value_;
};

// The picture of the info presentation: an image, a symbol, a progress ring bound to a number, or
// a widget of the caller's. Every label made is a new identity, even with the same picture.
class InfoLabel {
public:
    struct Image {
        QImage image;
        bool operator==(const Image&) const = default;
    };
    struct SystemImage {
        std::string systemName;
        std::optional<QColor> color;
        bool operator==(const SystemImage&) const = default;
    };
    struct Progress {
        std::shared_ptr<ObservableNumber> progress;
        std::optional<QColor> color;
        std::shared_ptr<QPointer<QWidget>> overlay;  // drawn over the ring, centred; may be empty
        // Equal when the bound numbers hold equal values now; overlays are not compared.
        bool operator==(const Progress& other) const {
            return progress && other.progress && progress->value() == other.progress->value() && color == other.color;
        }
    };
    struct CustomView {
        QUuid contentID;
        std::shared_ptr<QPointer<QWidget>> view;
        bool operator==(const CustomView& other) const { return contentID == other.contentID; }
    };
    using Style = std::variant<Image, SystemImage, Progress, CustomView>;

    static InfoLabel image(QImage image);
    static InfoLabel systemImage(std::string systemName, std::optional<QColor> color = std::nullopt);
    static InfoLabel progress(std::shared_ptr<ObservableNumber> progress, std::optional<QColor> color = std::nullopt,
                              const std::function<QWidget*()>& overlay = {});
    static InfoLabel customView(const std::function<QWidget*()>& content);

    const QUuid& id() const { return id_; }
    const Style& iconStyle() const { return style_; }

private:
    InfoLabel(Style style) : id_(QUuid::createUuid()), style_(std::move(style)) {}
    QUuid id_;
    Style style_;
};

// The ring of a progress label: a track and, over it, an arc from the top, clockwise, to the bound
// fraction. When it appears the arc fades in and sweeps to its place after a short delay; later
// changes of the number are drawn as they come.
class ProgressRing final : public QWidget {
    Q_OBJECT
public:
    ProgressRing(std::shared_ptr<ObservableNumber> target, QColor color, double thickness, QWidget* parent = nullptr);

    static constexpr double entryDelay = 0.1;
    static constexpr double entryDuration = 0.8;

    double thickness() const { return thickness_; }
    void setThickness(double thickness);
    void setColor(const QColor& color);
    // How far the entry has come (0…1), `seconds` after the ring appeared.
    static double entryProgress(double seconds);
    // Where time comes from (seconds, steady); tests drive their own.
    void setClock(std::function<double()> clock);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double elapsed() const { return clock_() - shownAt_; }

    std::shared_ptr<ObservableNumber> target_;
    QColor color_;
    double thickness_;
    std::function<double()> clock_;
    double shownAt_ = 0;
    QTimer* frames_;
};

// Draws one label where it is put: its style and section decide the default colour and the
// ring's thickness.
class InfoLabelView final : public QWidget {
    Q_OBJECT
public:
    explicit InfoLabelView(InfoLabel label, QWidget* parent = nullptr);

    static constexpr double imagePadding = 4;
    static constexpr double ringPadding = 2;

    const InfoLabel& label() const { return label_; }
    QSize sizeHint() const override;
    // The size a label asks for in a section: a square as tall as the expanded row, or a small one
    // beside the housing; a custom view its own.
    static QSize naturalSize(const InfoLabel& label, PanelSection section);
    ProgressRing* ring() const { return ring_; }
    // White in the notch style, the primary foreground elsewhere.
    QColor defaultColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void adapt();

    InfoLabel label_;
    ProgressRing* ring_ = nullptr;
    QPointer<QWidget> child_;  // the overlay or the custom view
};

}  // namespace corvane
