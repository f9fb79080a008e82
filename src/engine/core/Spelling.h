#pragma once
// Suggestions for names typed by hand (settings, key names in scripts): the known name that is
// nearest to a misspelt one.
#include <string>
#include <string_view>
#include <vector>

namespace hf {

// The name of `known` that takes the fewest single-letter edits to reach from `word`, or empty when
// even the nearest is too far from it to be what was meant.
std::string nearestName(std::string_view word, const std::vector<std::string>& known);

}  // namespace hf
