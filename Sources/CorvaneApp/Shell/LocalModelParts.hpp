#pragma once

#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace corvane {

class DefaultsStore;
class LocalModelServer;

// The one local model client of a process, at the address set on the Voice page
// ("localModel.address"): the application hands the same one to dictation's tidy-up, the call
// notes and the setup, and a recording read from the command line to its notes writer. Main thread.
class LocalModelParts {
public:
    // Over the program's network access, which outlives this.
    LocalModelParts(QNetworkAccessManager& network, const DefaultsStore& settings);
    // With a network access of its own, for a process that has not the application's.
    explicit LocalModelParts(const DefaultsStore& settings);
    ~LocalModelParts();
    LocalModelParts(const LocalModelParts&) = delete;
    LocalModelParts& operator=(const LocalModelParts&) = delete;

    LocalModelServer& model() { return *model_; }
    // The address read at launch; none when the Voice page names none.
    const std::optional<std::string>& launchAddress() const { return address_; }

private:
    std::unique_ptr<QNetworkAccessManager> ownNetwork_;
    std::optional<std::string> address_;
    std::unique_ptr<LocalModelServer> model_;
};

}  // namespace corvane
