// Where a parallel driver puts its output: the next bytes, in order; false
// when they could not be written.
#pragma once

#include <cstddef>
#include <functional>

namespace norix::codec {

using ByteSink = std::function<bool(const unsigned char* bytes, std::size_t count)>;

}  // namespace norix::codec
