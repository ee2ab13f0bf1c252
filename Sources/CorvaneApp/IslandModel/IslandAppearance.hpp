#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Island/IslandPresentation.hpp"

namespace corvane {

class DefaultsStore;

// The island's surfaces. The glass surfaces are translucent fills; nothing behind is blurred.
enum class IslandSurface { black, darkGlass, lightGlass };

inline constexpr std::array<IslandSurface, 3> kAllIslandSurfaces{IslandSurface::black, IslandSurface::darkGlass,
                                                                 IslandSurface::lightGlass};

enum class GroundScheme { light, dark };

struct SurfaceFill {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const SurfaceFill&) const = default;
};

std::string_view toString(IslandSurface surface);
std::optional<IslandSurface> parseIslandSurface(std::string_view text);
// The localized name shown in the settings ("Dark glass").
std::string label(IslandSurface surface);
// Light only for light glass while the island is expanded.
GroundScheme groundScheme(IslandSurface surface, std::optional<IslandPresentation> showing);
// Without a compositor nothing can show through, so the glass is drawn opaque.
SurfaceFill background(IslandSurface surface, bool compositorRuns);

// The name of the in-process notice posted whenever the surface is set.
inline constexpr const char* kSurfaceDidChange = "corvane.surfaceChanged";

// The island's look as the person set it in the notch settings. Every set writes its key at once;
// observers hear only real changes. Main thread only.
class IslandAppearance final : public QObject {
    Q_OBJECT
public:
    explicit IslandAppearance(DefaultsStore& defaults, QObject* parent = nullptr);

    double storedPanelWidth() const { return storedPanelWidth_; }
    double centreTightening() const { return centreTightening_; }
    double textScale() const { return textScale_; }
    IslandSurface surface() const { return surface_; }
    bool showsClaudeUsage() const { return showsClaudeUsage_; }
    bool showsBatteryPercentage() const { return showsBatteryPercentage_; }

    void setStoredPanelWidth(double value);
    void setCentreTightening(double value);
    void setTextScale(double value);
    void setSurface(IslandSurface value);
    void setShowsClaudeUsage(bool value);
    void setShowsBatteryPercentage(bool value);

    // The text scale used for drawing: the stored one limited to 1...1.4.
    double drawingTextScale() const;
    // The stored width clamped for a screen of this width: 460 up to the smaller of 760 and the
    // screen's drawable half (half its width, less 8 and 60), never below 460.
    double panelWidth(double screenWidth) const;
    static double largestPanelWidth(double screenWidth);
    // The width the right-hand status cluster of the top bar needs.
    double trailingGutterDemand(bool batteryVisible, bool agentsTabVisible) const;
    // A sentence for the settings page when that cluster does not fit beside the camera.
    std::optional<std::string> widthAdvice(bool batteryVisible, bool agentsTabVisible, double screenWidth,
                                           double notchWidth) const;

signals:
    void storedPanelWidthChanged();
    void centreTighteningChanged();
    void textScaleChanged();
    void surfaceChanged();
    void showsClaudeUsageChanged();
    void showsBatteryPercentageChanged();
    // Posted on every set of the surface, the same one included.
    void noticePosted(const QString& name);

private:
    DefaultsStore& defaults_;
    double storedPanelWidth_;
    double centreTightening_;
    double textScale_;
    IslandSurface surface_;
    bool showsClaudeUsage_;
    bool showsBatteryPercentage_;
};

}  // namespace corvane
