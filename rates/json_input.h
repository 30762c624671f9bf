// parseJsonInput reads JSON that comes from outside the program (a rates answer, a saved record)
// into an ordered value within fixed bounds: the size is checked before any parsing, nesting stops
// at a depth limit, and objects are built in linear time. It only bounds and parses; what the value
// must hold is the caller's business.
//
// ordered_json's own parser looks up every new member among the ones before it, so an object of
// 100 000 members costs 5 · 10⁹ comparisons; here each object keeps a hash index while it is built.
// A name given twice keeps its first place and its last value, as JSON.parse does:
//   {"a":1,"b":2,"a":3} reads as {"a":3,"b":2}.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace cambrel {

struct JsonBounds {
  std::size_t maxBytes = 0;
  // Arrays and objects open at most this many levels; a record nests 5 deep, a rates table 2.
  std::size_t maxDepth = 32;
};

// No value for a text over the bounds or not JSON. Never throws.
std::optional<nlohmann::ordered_json> parseJsonInput(std::string_view text, JsonBounds bounds);

}  // namespace cambrel
