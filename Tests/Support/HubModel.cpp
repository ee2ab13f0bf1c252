/*
 * Runs the fetcher script under the tests' Python as a child process and turns its outcome into a
 * HubModel. Failures are not thrown: they end up as text in `why`, which callers test through the
 * model's bool.
 */
#include "Support/HubModel.hpp"

#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

namespace {

// The last line the fetcher wrote on standard error: its reason, in a sentence.
std::string lastLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // With trailing newlines trimmed, the last one left stands just before the final line:
    // "a\nb\n" gives "b".
    const std::size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

}  // namespace

HubModel fetchHubModel(const std::string& repository, const std::vector<std::string>& files) {
    // The client's own files go beside this folder, so models of one owner share them.
    return fetchHubModel(repository, files, buildBin().parent_path() / "models" / repository);
}

HubModel fetchHubModel(const std::string& repository, const std::vector<std::string>& files,
                       const std::filesystem::path& folder, const std::optional<std::string>& endpoint) {
    // An empty `why` means success, so each failing path below must fill it.
    HubModel model{folder, {}};
    const std::filesystem::path python = CORVANE_TOOLS_PYTHON;
    if (!std::filesystem::exists(python)) {
        model.why = "the tests' Python (" + python.string() + ") is missing: run scripts/bootstrap";
        return model;
    }
    // The script takes its arguments by position: repository, folder, then the file names.
    std::vector<std::string> arguments{CORVANE_FETCH_MODEL, repository, folder.string()};
    arguments.insert(arguments.end(), files.begin(), files.end());
    ChildOptions options;
    if (endpoint) options.environment["HF_ENDPOINT"] = *endpoint;
    // The hub's client keeps nothing in the test's temporary home.
    options.environment["HF_HOME"] = (folder.parent_path() / ".hub-client").string();
    const ChildRun run = ChildProcess::run(python, arguments, options, std::chrono::minutes(30));
    if (run.exitStatus != 0)
        model.why = run.timedOut ? "fetching " + repository + " from the hub took over 30 minutes"
                                 : "could not fetch " + repository + ": " + lastLine(run.err);
    return model;
}

}  // namespace corvane::test
