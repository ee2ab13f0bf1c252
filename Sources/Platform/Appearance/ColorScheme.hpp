#pragma once

#include <optional>
#include <string>

namespace corvane {

// The desktop's preferred colour scheme, org.gnome.desktop.interface color-scheme: 'prefer-dark'
// or 'default'. The schema is looked up before it is opened, since opening a missing one aborts.
namespace ColorScheme {

// Whether the desktop prefers dark; none when the schema or key is missing.
std::optional<bool> prefersDark();
// Sets 'prefer-dark' or 'default' and waits until it is written; an error text when not.
std::optional<std::string> setPrefersDark(bool dark);

}  // namespace ColorScheme
}  // namespace corvane
