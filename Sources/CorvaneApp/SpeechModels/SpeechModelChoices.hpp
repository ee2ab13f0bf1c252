#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/SpeechModels/SpeechModelDownload.hpp"

namespace corvane {

class DefaultsStore;

// What the Voice page and setup show of the Whisper models and what they ask: the models on disk,
// the person's choice, the download under way; download, cancel, remove, use a model or a folder.
// Main thread.
class SpeechModelChoices {
public:
    struct Installed {
        std::string repository;
        int64_t bytesOnDisk = 0;
        std::optional<int> languages;  // how many the model reads
        bool operator==(const Installed&) const = default;
    };
    struct View {
        std::vector<Installed> installed;
        std::string chosenModel;                    // the stored repository name, empty when none
        std::optional<std::string> chosenFolder;    // the stored folder
        std::optional<std::string> folderSentence;  // why the chosen folder is refused
        SpeechModelDownload::State download;
        // The model the engine hears with, as the choice falls: the folder when whole, the chosen
        // installed model, else the default model when installed; empty for none.
        std::string inUse;
        // A model just installed while another was in use: the person is asked whether to hear
        // with it instead.
        std::optional<std::string> offered;
        bool operator==(const View&) const = default;

        const Installed* installedModel(const std::string& repository) const;
    };

    virtual ~SpeechModelChoices() = default;
    virtual View view() const = 0;
    virtual void download(const std::string& repository) = 0;
    virtual void cancel() = 0;
    virtual void remove(const std::string& repository) = 0;
    virtual void use(const std::string& repository) = 0;
    // The answer "keep the one in use" to the offered model.
    virtual void keepInUse() = 0;
    // A folder the person chose; refused with a sentence when it holds no model.
    virtual void useFolder(const std::filesystem::path& folder) = 0;
    virtual void stopUsingFolder() = 0;
    // `changed` runs on the main thread after the view may have changed, while `context` lives.
    virtual void follow(QObject* context, std::function<void()> changed) = 0;
};

// A fixed view for pictures: every request does nothing.
class CannedSpeechModelChoices final : public SpeechModelChoices {
public:
    explicit CannedSpeechModelChoices(View view) : view_(std::move(view)) {}
    View view() const override { return view_; }
    void download(const std::string&) override {}
    void cancel() override {}
    void remove(const std::string&) override {}
    void use(const std::string&) override {}
    void keepInUse() override {}
    void useFolder(const std::filesystem::path&) override {}
    void stopUsingFolder() override {}
    void follow(QObject*, std::function<void()>) override {}

private:
    View view_;
};

// The running program's: the download, the stored keys, the installed folders read off the main
// thread whenever something may have changed them.
class LiveSpeechModelChoices final : public QObject, public SpeechModelChoices {
    Q_OBJECT
public:
    LiveSpeechModelChoices(SpeechModelDownload& download, DefaultsStore& defaults, QObject* parent = nullptr);

    View view() const override;
    void download(const std::string& repository) override;
    void cancel() override;
    void remove(const std::string& repository) override;
    void use(const std::string& repository) override;
    void keepInUse() override;
    void useFolder(const std::filesystem::path& folder) override;
    void stopUsingFolder() override;
    void follow(QObject* context, std::function<void()> changed) override;

    // Reads the installed folders again.
    void refresh();

signals:
    void changed();

private:
    struct Disk {
        std::vector<Installed> installed;
        bool folderWhole = false;
    };
    void setDisk(Disk disk);
    // The model heard with on `disk` as the stored choice falls: the folder when whole, the chosen
    // installed model, else the default model when installed; empty for none.
    std::string inUseOn(const Disk& disk) const;

    SpeechModelDownload& download_;
    DefaultsStore& defaults_;
    Disk disk_;
    // Reads of the disk run on the pool and may come back in any order: only the latest is kept.
    uint64_t reads_ = 0;
    std::optional<std::string> folderSentence_;
    std::optional<std::string> offered_;
};

}  // namespace corvane
