#include "CorvaneApp/Widgets/Media/MediaWidget.hpp"

#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// The media widget over the now-playing model; without the model it reads the switch itself. It
// offers its section only while on and something (a track, a refusal, a remembered track) shows.
class MediaWidget final : public IslandWidget {
public:
    MediaWidget(MediaWidgetSource source, DefaultsStore& defaults) : source_(std::move(source)), defaults_(defaults) {}
    std::string id() const override { return "media"; }
    std::string displayName() const override { return l10n::tr("Media (music players)"); }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override {
        if (source_.isEnabled) return source_.isEnabled();
        return WidgetToggle::stored(defaults_, "widget.media.enabled", true);
    }
    SectionView panelSection() const override {
        if (!isEnabled() || !source_.hasSomethingToShow || !source_.hasSomethingToShow()) return {};
        return source_.section;
    }
    SectionUpdate sectionUpdate() const override { return source_.update; }
    IslandTab tab() const override { return IslandTab::home; }
    WidgetColumn column() const override { return WidgetColumn::full; }

private:
    MediaWidgetSource source_;
    DefaultsStore& defaults_;
};

}  // namespace

std::shared_ptr<const IslandWidget> makeMediaWidget(MediaWidgetSource source, DefaultsStore& defaults) {
    return std::make_shared<MediaWidget>(std::move(source), defaults);
}

}  // namespace corvane
