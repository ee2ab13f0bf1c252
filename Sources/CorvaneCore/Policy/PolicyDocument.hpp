#pragma once

#include <string>
#include <string_view>

#include "Policy/PolicyRule.hpp"

namespace corvane {

// A policy file's text, edited one rule line at a time so that comments, blank lines and the
// person's own order survive. Lines are cut at line feeds only and joined back the same way, so
// untouched lines keep every character (a carriage return stays part of its line).
class PolicyDocument final {
public:
    explicit PolicyDocument(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }

    // Whether the list's body holds an item with the rule's canonical text.
    bool contains(std::string_view ruleText, PolicyRuleKind kind) const;
    // Puts "  - <canonical text>" right below the list's header, or appends a new section when
    // the list has none. False (text unchanged) when the rule does not parse or is already there.
    bool insert(std::string_view ruleText, PolicyRuleKind kind);
    // Deletes the first item line of the list with the rule's canonical text, comment included.
    bool remove(std::string_view ruleText, PolicyRuleKind kind);

    bool operator==(const PolicyDocument&) const = default;

private:
    std::string text_;
};

}  // namespace corvane
