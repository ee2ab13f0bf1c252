#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "CorvaneApp/SpeechModels/SpeechModelChoices.hpp"

class QVBoxLayout;

namespace corvane {

class LookRow;
class LookText;
class RecordingProgressBar;

// The Voice page's speech models: the offered Whisper models, each with its download size and what
// it is good for, Download (the size shown before anything is fetched), the progress with Cancel,
// Use and Remove once on disk, and a folder of a model the person already has. The rows are made
// again when the choices change; the progress moves in place. Main thread.
class SpeechModelRows final : public QWidget {
    Q_OBJECT
public:
    // Asks the person for a folder; none when they cancelled.
    using PickFolder = std::function<std::optional<std::filesystem::path>(QWidget* parent)>;

    SpeechModelRows(SpeechModelChoices& choices, PickFolder pickFolder = {}, QWidget* parent = nullptr);

    // The row of an offered model, by repository, and the folder row, as drawn now.
    LookRow* modelRow(const std::string& repository) const;
    LookRow* folderRow() const { return folderRow_; }
    // The question whether to hear with a model just fetched; none while nothing is offered.
    LookRow* offerRow() const { return offerRow_; }
    // The folder dialog as the page opens it.
    static std::optional<std::filesystem::path> askForFolder(QWidget* parent);

    void sync();

private:
    void build(const SpeechModelChoices::View& view);
    QWidget* trailingFor(const SpeechModelChoices::View& view, const std::string& repository, const std::string& title);
    std::string subtitleFor(const SpeechModelChoices::View& view, const std::string& repository,
                            const std::string& sentence) const;
    void chooseFolder();

    SpeechModelChoices& choices_;
    PickFolder pickFolder_;
    QVBoxLayout* rows_;
    std::optional<SpeechModelChoices::View> shown_;
    std::map<std::string, LookRow*> modelRows_;
    LookRow* folderRow_ = nullptr;
    LookRow* offerRow_ = nullptr;
    RecordingProgressBar* bar_ = nullptr;
    LookText* progressLine_ = nullptr;
};

}  // namespace corvane
