#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "CorvaneApp/Onboarding/Steps/SetupStepServices.hpp"

class QComboBox;
class QVBoxLayout;

namespace corvane {

class OnboardingModel;
class StepSwitch;

// One key drawn as a key cap in the panel; its size does not follow the text scale.
class Keycap final : public QWidget {
    Q_OBJECT
public:
    explicit Keycap(const QString& text, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// A line of the window's key caps with what they do; read out as one element.
class KeyRow final : public QWidget {
    Q_OBJECT
public:
    explicit KeyRow(const SetupKeyRow& row, QWidget* parent = nullptr);
};

// Fills a second-language menu: the first item, dividers, the suggestion and the others, each
// carrying the identifier it stores; the stored one selected, or nothing when it is not listed.
void fillLanguageMenu(QComboBox* menu, const SetupLanguages& languages, SetupForm form, const std::string& chosen);

// The window's second-language menu with its note under it.
class SecondLanguageRow final : public QWidget {
    Q_OBJECT
public:
    SecondLanguageRow(SetupDictation& dictation, QWidget* parent = nullptr);
    QComboBox* menu() const { return menu_; }

private:
    QComboBox* menu_;
};

// The features step in either form: dictation and the clipboard history with the keys that reach
// them. Every control acts on the shared models at once; it redraws when they change.
class FeaturesStep final : public QWidget {
    Q_OBJECT
public:
    FeaturesStep(SetupForm form, const SetupStepServices& services, double textScale, QWidget* parent = nullptr);
    StepSwitch* dictationSwitch() const { return dictationSwitch_; }
    QComboBox* languageMenu() const { return languageMenu_; }

private:
    void rebuild();
    void buildPanel();
    void buildWindow();

    SetupForm form_;
    SetupStepServices services_;
    double textScale_;
    QVBoxLayout* column_;
    StepSwitch* dictationSwitch_ = nullptr;
    QComboBox* languageMenu_ = nullptr;
};

}  // namespace corvane
