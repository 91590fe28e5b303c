#pragma once

// JSON in and out of the core room: parsing with a located error, and text quoted for JSON whatever its bytes.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace platform
{

/// Parses `text` as one JSON value. On a syntax error returns a discarded value and sets `error` to "at line L,
/// column C: what is wrong" (columns count characters); never throws.
nlohmann::json ParseJson(std::string_view text, std::string& error);

/// `text` as a JSON string literal; bytes that are not well-formed UTF-8 become U+FFFD.
std::string QuoteJson(std::string_view text);

/// Upper bounds on nesting in scene and data files: past them the loaders report the place and skip the part.
inline constexpr int kMaxObjectDepth = 64;
inline constexpr int kMaxValueDepth = 32;

} // namespace platform
