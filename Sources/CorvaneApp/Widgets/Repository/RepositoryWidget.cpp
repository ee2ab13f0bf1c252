/*
 * Presents the repository section to the island as a widget, built from the callbacks in its
 * source. The switch is read from the store on each question, so a change there counts from the
 * next call.
 */
#include "CorvaneApp/Widgets/Repository/RepositoryWidget.hpp"

#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

class RepositoryWidget final : public IslandWidget {
public:
    RepositoryWidget(RepositoryWidgetSource source, DefaultsStore& defaults)
        : source_(std::move(source)), defaults_(defaults) {}
    std::string id() const override { return "repository"; }
    std::string displayName() const override { return l10n::tr("Repository"); }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return WidgetToggle::stored(defaults_, "widget.repository.enabled", true); }
    SectionView panelSection() const override {
        // A missing callback counts as having no repositories, and the section is then empty.
        if (!isEnabled() || !source_.hasRepositories || !source_.hasRepositories()) return {};
        return source_.section;
    }
    // The repositories themselves are not asked about, so the tab can be kept while the section is
    // empty.
    bool keepsTab() const override { return isEnabled() && (!source_.agentsShown || source_.agentsShown()); }
    IslandTab tab() const override { return IslandTab::agents; }
    WidgetColumn column() const override { return WidgetColumn::full; }

private:
    RepositoryWidgetSource source_;
    // Held by reference, so the store must outlive the widget.
    DefaultsStore& defaults_;
};

}  // namespace

std::shared_ptr<const IslandWidget> makeRepositoryWidget(RepositoryWidgetSource source, DefaultsStore& defaults) {
    return std::make_shared<RepositoryWidget>(std::move(source), defaults);
}

}  // namespace corvane
