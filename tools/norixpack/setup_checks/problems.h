// What the checks of a setup report: one line of text per problem found,
// none when all holds.
#pragma once

#include <string>
#include <vector>

namespace norixpack {

using Problems = std::vector<std::string>;

}  // namespace norixpack
