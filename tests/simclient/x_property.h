// A window's text property as the X server holds it, for tests that read what a client shows there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::testing {

// The STRING property `name` of `window` on $DISPLAY; nullopt when it is not set.
std::optional<std::string> StringProperty(uint64_t window, const std::string& name);

}  // namespace orvane::testing
