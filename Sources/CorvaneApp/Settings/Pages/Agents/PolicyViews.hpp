#pragma once

#include <QDialog>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Settings/SettingsRules/RulesTexts.hpp"

class QLineEdit;
class QVBoxLayout;
class QLabel;

namespace corvane {

class DefaultsStore;
class LookButton;
class LookMenu;
class LookText;

// What the rules views do with files outside the window: open one in its default application, and
// show one selected in the file manager.
struct FileActions {
    std::function<void(const std::filesystem::path&)> open;
    std::function<void(const std::filesystem::path&)> reveal;
};

QColor toneColour(rulesTexts::Tone tone, const QWidget* view);

// One symbol of the symbol table in a square, in one colour.
class SymbolGlyph final : public QWidget {
    Q_OBJECT
public:
    SymbolGlyph(std::string name, QColor colour, int size, QWidget* parent = nullptr);
    const std::string& name() const { return name_; }
    void setSymbol(std::string name, QColor colour);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    QColor colour_;
    int size_;
};

// The coloured dot and word of an agent's hook state.
class StatusBadge final : public QWidget {
    Q_OBJECT
public:
    explicit StatusBadge(const HookInstallStatus& status, QWidget* parent = nullptr);
    QString word() const;

private:
    LookText* word_;
};

// One logged permission decision: its symbol, what it asked about, and how and when it was settled.
class GateRow final : public QWidget {
    Q_OBJECT
public:
    explicit GateRow(const GateRecord& gate, QWidget* parent = nullptr);
    QString subjectText() const;
    QString detailText() const;
    const std::string& symbol() const;

private:
    SymbolGlyph* glyph_;
    QLabel* subject_;
    LookText* detail_;
};

// The sheet that picks how wide a suggested rule goes: one choice per candidate, where it will be
// written, "Cancel" (Escape) and "Add it" (Return).
class RuleWidthSheet final : public QDialog {
    Q_OBJECT
public:
    RuleWidthSheet(const PolicySuggestion& suggestion, const std::string& destinationPath, std::string choice,
                   QWidget* parent = nullptr);
    const std::string& choice() const { return choice_; }
    void choose(const std::string& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshMarks();
    std::string choice_;
    std::vector<std::pair<std::string, SymbolGlyph*>> marks_;
};

// A suggested rule from repeated answers, with the buttons that accept it at the chosen width or
// dismiss it. It starts on the recommended width.
class SuggestionRow final : public LookRowBox {
    Q_OBJECT
public:
    SuggestionRow(SettingsModel& model, PolicySuggestion suggestion, QWidget* parent = nullptr);
    const std::string& choice() const { return choice_; }
    void setChoice(const std::string& choice);
    // "How wide?": the sheet, modal; "Add it" adds the chosen width.
    void chooseWidth();
    void accept();
    LookButton* acceptButton() const { return accept_; }
    LookButton* dismissButton() const { return dismiss_; }
    LookButton* widthButton() const { return width_; }
    // Lets a test answer the sheet instead of the person; none shows it modally.
    std::function<void(RuleWidthSheet&)> onSheet;

private:
    SettingsModel& model_;
    PolicySuggestion suggestion_;
    std::string choice_;
    LookText* ruleLine_;
    LookButton* accept_;
    LookButton* dismiss_;
    LookButton* width_ = nullptr;
};

// The suggestions, the scope, the add field with its help and the two lists of the chosen file;
// in the Everywhere scope also what the known projects' own files let through.
class PolicyRows final : public QWidget {
    Q_OBJECT
public:
    PolicyRows(SettingsModel& model, FileActions files, QWidget* parent = nullptr);

    QLineEdit* draftField() const { return draft_; }
    LookMenu* kindMenu() const { return kindMenu_; }
    LookButton* addButton() const { return add_; }
    LookText* helpLine() const { return help_; }
    PolicyRuleKind draftKind() const { return draftKind_; }
    void setDraftKind(PolicyRuleKind kind);
    // Hands the draft's canonical rule to the model and empties the field; nothing for a draft
    // that is not a rule.
    void add();
    void rebuild();

private:
    void refreshDraft();
    QWidget* scopeRow();
    void addList(PolicyRuleKind kind);
    QWidget* ruleRow(const PolicyRule& rule, PolicyRuleKind kind, bool readOnly);
    void addProjectGroup();

    SettingsModel& model_;
    FileActions files_;
    QVBoxLayout* suggestions_;
    QVBoxLayout* scope_;
    QVBoxLayout* lists_;
    QLineEdit* draft_;
    LookMenu* kindMenu_;
    LookButton* add_;
    LookText* help_;
    PolicyRuleKind draftKind_ = PolicyRuleKind::allow;
};

// How rules work and, with advanced settings on, the tester, the recent requests and the rules
// file with the last edit's note.
class PolicyDetails final : public QWidget {
    Q_OBJECT
public:
    PolicyDetails(SettingsModel& model, DefaultsStore& defaults, FileActions files, QWidget* parent = nullptr);

    QLineEdit* probeTool() const { return probeTool_; }
    QLineEdit* probeSubject() const { return probeSubject_; }
    void rebuild();
    void refreshVerdict();

private:
    SettingsModel& model_;
    DefaultsStore& defaults_;
    FileActions files_;
    QWidget* advanced_;
    QVBoxLayout* history_;
    QVBoxLayout* file_;
    QVBoxLayout* verdict_;
    QLineEdit* probeTool_;
    QLineEdit* probeSubject_;
};

}  // namespace corvane
