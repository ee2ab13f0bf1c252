#pragma once

#include <memory>
#include <optional>
#include <string>

namespace corvane {

// Runs a script that drives another application. Linux has no such engine: the default engine
// makes no script object, so every script ends as "no script".
class ScriptEngine {
public:
    struct Result {
        enum class Kind { noScript, ok, error };
        Kind kind = Kind::noScript;
        std::optional<std::string> text;          // ok: the result's text form, when it has one
        std::optional<std::string> briefMessage;  // error: the engine's short message
        std::optional<std::string> details;       // error: the whole error record as text
        std::optional<long long> number;          // error: the engine's error number
    };

    ScriptEngine() = default;
    virtual ~ScriptEngine() = default;
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // False when this platform has no script engine; run() then always answers noScript.
    virtual bool isAvailable() const = 0;
    // Runs one script to its end. May block for as long as the engine takes; callers bound it.
    virtual Result run(const std::string& source) = 0;

    // The engine of this platform.
    static std::shared_ptr<ScriptEngine> makeDefault();
};

}  // namespace corvane
