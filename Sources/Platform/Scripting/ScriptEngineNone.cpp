#include "Platform/Scripting/ScriptEngine.hpp"

namespace corvane {

namespace {

// No script engine exists on Linux: no script object can ever be made.
class NoScriptEngine final : public ScriptEngine {
public:
    bool isAvailable() const override { return false; }
    Result run(const std::string&) override { return Result{}; }
};

}  // namespace

std::shared_ptr<ScriptEngine> ScriptEngine::makeDefault() { return std::make_shared<NoScriptEngine>(); }

}  // namespace corvane
