// The agents list's accept action over the real agent model and policy files: a rule suggestion
// is set aside only once its rule is in the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>

#include "CorvaneApp/Agents/AppModelTestSupport.hpp"
#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class ListSuggestionTest : public test::AppModelTest {};

TEST_F(ListSuggestionTest, AcceptingDeclinesOnlyOnceTheRuleIsInTheProjectsFile) {
    startModel();
    const fs::path project = home.root() / "projects" / "shop";
    fs::create_directories(project);
    PolicySuggestion suggestion;
    suggestion.ruleText = "Bash(make lint)";
    suggestion.kind = PolicyRuleKind::allow;
    suggestion.toolName = "Bash";
    suggestion.projectRoot = project.string();
    const RuleCandidate candidate{"Bash(make lint)", "make lint", true};
    const auto declined = [&] { return defaults->value(AppModel::kDeclinedSuggestionsKey); };

    // The list as the agents tab builds it over the model.
    RuleSuggestionSources sources;
    sources.suggestion = [&] { return std::optional<PolicySuggestion>(suggestion); };
    sources.accept = [&](const PolicySuggestion& offered, const RuleCandidate& chosen, bool forProject) {
        return model->acceptSuggestion(offered, chosen, forProject);
    };
    sources.decline = [&](const PolicySuggestion& offered) { model->declineSuggestion(offered); };
    sources.card = [](const PolicySuggestion&, RuleSuggestionSources::Accept, std::function<void()>, QWidget* parent) {
        return new QWidget(parent);
    };
    AgentSession running;
    running.id = "s1";
    running.agent = AgentKind::claudeCode;
    running.status = SessionStatus::running;
    auto* list = new AgentSessionsList({running}, plainSessionRow);
    test::PictureHost host(list, 600);
    list->setSuggestions(sources);

    // A read-only project folder; whoever may write anyway finds a file where the policy folder goes.
    fs::permissions(project, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    if (::geteuid() == 0) test::writeFile(project / ".corvane", "not a folder");
    list->acceptSuggestion(candidate, true);
    QCoreApplication::processEvents();
    ASSERT_NE(list->suggestionProblem(), nullptr);
    EXPECT_FALSE(list->suggestionProblem()->fields().sentence.empty());
    EXPECT_FALSE(declined().has_value());
    EXPECT_FALSE(fs::exists(project / ".corvane" / "policy.yaml"));
    test::PictureHost::layOut(list, 600);
    test::picture(list, "agents-rule-not-written");

    fs::permissions(project, fs::perms::owner_all, fs::perm_options::replace);
    fs::remove(project / ".corvane");
    list->acceptSuggestion(candidate, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->suggestionProblem(), nullptr);
    EXPECT_NE(test::readFile(project / ".corvane" / "policy.yaml").find("make lint"), std::string::npos);
    EXPECT_EQ(declined(), nlohmann::json::array({suggestion.id()}));
}

}  // namespace
}  // namespace corvane
