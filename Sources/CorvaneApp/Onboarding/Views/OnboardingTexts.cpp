/*
 * Chooses the headings, counter and primary button titles for the panel and the window from the
 * current step or plan. It keeps no state: each call looks its strings up again, so a surface that
 * redraws gets the texts for that moment. The panel and the window have separate wording for the
 * same steps, so a new step needs a case in both switches.
 */
#include "CorvaneApp/Onboarding/Views/OnboardingTexts.hpp"

#include "Text/Localization.hpp"

namespace corvane::OnboardingTexts {

using Step = OnboardingPlan::Step;

// Each teaser describes the following step in fixed text, so the teasers rely on the order
// welcome, agents, features, permissions, finish. Reordering the plan means rewriting them.
PanelHeading panel(Step step) {
    switch (step) {
        case Step::welcome:
            return {l10n::tr("This is Corvane"), l10n::tr("You're looking at it. What each tab above is for:"),
                    l10n::tr("Next: connecting your agents, so they can stop and ask you something.")};
        case Step::agents:
            return {l10n::tr("Connect your agents"),
                    l10n::tr("Connect them and the Agents tab starts filling in. Skip, and the clipboard, files, "
                             "dictation and call notes all work without them."),
                    l10n::tr("Next: the keys that reach the island when it's closed — clipboard and hold to talk.")};
        case Step::features:
            return {
                l10n::tr("The keys that reach it"), l10n::tr("These reach the island while it's closed."),
                l10n::tr("Next: what Corvane can use — your calendar, the on-device model and, if you turn it on, hold "
                         "to talk.")};
        case Step::permissions:
            // This desktop puts up no questions of its own for these: say what is true here.
            return {l10n::tr("What Corvane can use"),
                    l10n::tr("Each one is optional. This desktop asks nothing about them: each works once it's "
                             "set up here."),
                    l10n::tr("Next: the last step.")};
        case Step::finish:
            return {l10n::tr("That's setup"),
                    l10n::tr("Everything here can be changed in Settings, behind the gear above. This guide is in "
                             "the top panel if you want it again."),
                    std::nullopt};
    }
    // Reached only by a value that matches no case: the texts are empty and there is no teaser.
    // With no default case, a compiler that checks switches can point out an enumerator left
    // without a heading.
    return {};
}

// Both numbers are cast to long long to match the %lld places in the localized format.
std::string panelCounter(const OnboardingPlan& plan) {
    return l10n::tr("setup · %lld of %lld",
                    {static_cast<long long>(plan.position()), static_cast<long long>(OnboardingPlan::stepCount)});
}

// The last step is tested first, so Done carries no arrow even while the keyboard is held. The
// arrow is added after the lookup, so both forms of Next share one translation.
std::string panelPrimary(const OnboardingPlan& plan, bool keyboardHeld) {
    if (plan.isLast()) return l10n::tr("Done");
    return keyboardHeld ? l10n::tr("Next") + " \u21A9" : l10n::tr("Next");
}

// Only the finish step reads anyAgentConnected. OnboardingView::render asks the model for it on
// each redraw, so a hook installed meanwhile changes the heading the next time the step is drawn.
WindowHeading window(Step step, bool anyAgentConnected) {
    switch (step) {
        case Step::welcome:
            return {"", l10n::tr("Welcome to Corvane"),
                    l10n::tr("Your island becomes a control surface for terminal coding agents — approve what they "
                             "want to run, see what they're doing, and jump back to the terminal.")};
        case Step::agents:
            return {"point.3.connected.trianglepath.dotted", l10n::tr("Connect your agents"),
                    l10n::tr("Connect your coding agents so they can ask you from the island. Nothing else here "
                             "matters until this is done.")};
        case Step::features:
            return {"keyboard", l10n::tr("The rest of it"),
                    l10n::tr("What the island does that has nothing to do with agents — and the keys that "
                             "reach them.")};
        case Step::permissions:
            // The page name is looked up by itself and put in place of %@, giving "Settings ›
            // Permissions" in English, so the sentence and the name are translated separately.
            return {"lock.shield", l10n::tr("Optional permissions"),
                    l10n::tr("Each one is optional — the app works without them, and you can change your mind any "
                             "time in Settings › %@.",
                             {l10n::tr("Permissions")})};
        case Step::finish:
            // One connected agent is enough for this heading; the other one, with its pointer to
            // Settings, needs none at all.
            if (anyAgentConnected)
                return {"checkmark.circle", l10n::tr("You're set up"),
                        l10n::tr("Start an agent in your terminal and the island will come alive on its own.")};
            return {"hand.wave", l10n::tr("Almost there"),
                    l10n::tr("You skipped connecting an agent, so the island will show your widgets but no sessions. "
                             "Settings › %@ has the same buttons whenever you want them.",
                             {l10n::tr("Agents")})};
    }
    return {};
}

// OnboardingView::render leaves out Skip setup by the same isLast() test, so Done appears without
// it.
std::string windowPrimary(const OnboardingPlan& plan) {
    return plan.isLast() ? l10n::tr("Done") : l10n::tr("Continue");
}

}  // namespace corvane::OnboardingTexts
