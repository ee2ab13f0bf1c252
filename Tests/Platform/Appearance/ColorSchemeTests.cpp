// The desktop's colour scheme through GSettings' keyfile backend: a schema compiled into a
// temporary folder, the installed GNOME schema read back by the gsettings tool, and the missing
// schema or key that must not abort. GLib reads its schema folders once per process, so each
// reading runs in a forked child of its own (the test program itself never opens GSettings) with
// the environment the case gives it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Platform/Appearance/ColorScheme.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the colour scheme says in a child, one word per step: "dark", "light" or "none" for a
// reading, "ok" or the error text for a write.
std::string describeReading() {
    const auto dark = ColorScheme::prefersDark();
    return !dark ? "none" : *dark ? "dark" : "light";
}

class ColorSchemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(empty);
        fs::create_directories(config);
    }

    // Compiles a schema of org.gnome.desktop.interface holding `key` into `schemas`.
    void compileSchema(const std::string& key) {
        fs::create_directories(schemas);
        std::ofstream(schemas / "org.gnome.desktop.interface.gschema.xml")
            << "<schemalist><schema id=\"org.gnome.desktop.interface\" path=\"/org/gnome/desktop/interface/\">"
               "<key name=\""
            << key << "\" type=\"s\"><default>'default'</default></key></schema></schemalist>\n";
        const ChildRun run = ChildProcess::run("glib-compile-schemas", {schemas.string()});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
    }

    // The variables every child starts from: the keyfile backend in the temporary home, and no
    // schema folder but those the case names.
    std::map<std::string, std::string> keyfileEnvironment(const std::string& dataDirs, bool compiled) const {
        std::map<std::string, std::string> env{{"GSETTINGS_BACKEND", "keyfile"},
                                               {"XDG_CONFIG_HOME", config.string()},
                                               {"XDG_DATA_DIRS", dataDirs},
                                               {"XDG_DATA_HOME", (home.root() / "no-data").string()}};
        if (compiled) env["GSETTINGS_SCHEMA_DIR"] = schemas.string();
        return env;
    }

    static void applyInChild(const std::map<std::string, std::string>& env) {
        ::unsetenv("GSETTINGS_SCHEMA_DIR");
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    }

    fs::path keyfile() const { return config / "glib-2.0" / "settings" / "keyfile"; }

    TemporaryHome home;
    fs::path empty = home.root() / "empty-data";
    fs::path config = home.root() / "config";
    fs::path schemas = home.root() / "schemas";
};

TEST_F(ColorSchemeTest, ACompiledSchemaReadsTheDefaultThenWritesBothSchemesIntoTheKeyfile) {
    compileSchema("color-scheme");
    const auto env = keyfileEnvironment(empty.string(), true);
    EXPECT_EXIT(
        {
            applyInChild(env);
            std::string steps = describeReading();
            steps += " " + ColorScheme::setPrefersDark(true).value_or("ok");
            steps += " " + describeReading();
            std::fprintf(stderr, "steps: %s\n", steps.c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "steps: light ok dark\n");
    EXPECT_NE(readFile(keyfile()).find("color-scheme='prefer-dark'"), std::string::npos) << readFile(keyfile());

    // A later process reads what the earlier one wrote, and writes the default back.
    EXPECT_EXIT(
        {
            applyInChild(env);
            std::string steps = describeReading();
            steps += " " + ColorScheme::setPrefersDark(false).value_or("ok");
            steps += " " + describeReading();
            std::fprintf(stderr, "steps: %s\n", steps.c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "steps: dark ok light\n");
    EXPECT_NE(readFile(keyfile()).find("color-scheme='default'"), std::string::npos) << readFile(keyfile());
}

TEST_F(ColorSchemeTest, TheInstalledDesktopSchemaIsWhatTheGsettingsToolReadsBack) {
    ASSERT_TRUE(fs::exists("/usr/share/glib-2.0/schemas/org.gnome.desktop.interface.gschema.xml"))
        << "gsettings-desktop-schemas is not installed";
    const auto env = keyfileEnvironment("/usr/share", false);
    const auto gsettings = [&] {
        ChildOptions options;
        for (const auto& [name, value] : env) options.environment[name] = value;
        options.environment["GSETTINGS_SCHEMA_DIR"] = std::nullopt;
        return ChildProcess::run("gsettings", {"get", "org.gnome.desktop.interface", "color-scheme"}, options);
    };
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "default");
        EXPECT_EXIT(
            {
                applyInChild(env);
                std::string steps = ColorScheme::setPrefersDark(dark).value_or("ok");
                steps += " " + describeReading();
                std::fprintf(stderr, "steps: %s\n", steps.c_str());
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), dark ? "steps: ok dark\n" : "steps: ok light\n");
        const ChildRun run = gsettings();
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, dark ? "'prefer-dark'\n" : "'default'\n");
    }
}

TEST_F(ColorSchemeTest, AMissingSchemaOrKeyReadsNothingAndRefusesTheWriteWithoutAborting) {
    struct Case {
        const char* name;
        const char* key;  // the compiled schema's only key; none compiles nothing
    };
    for (const Case& c : {Case{"no schema", nullptr}, Case{"schema without the key", "font-name"}}) {
        SCOPED_TRACE(c.name);
        if (c.key) compileSchema(c.key);
        const auto env = keyfileEnvironment(empty.string(), c.key != nullptr);
        EXPECT_EXIT(
            {
                applyInChild(env);
                std::string steps = describeReading();
                steps += " / " + ColorScheme::setPrefersDark(true).value_or("ok");
                std::fprintf(stderr, "steps: %s\n", steps.c_str());
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "steps: none / no org.gnome.desktop.interface color-scheme setting\n");
        EXPECT_FALSE(fs::exists(keyfile()));
    }
}

}  // namespace
