// Deterministic test data: text that compresses well and bytes that do not.
#pragma once

#include <cstddef>

#include "test_folder.h"

namespace norix::testing {

Bytes TextLike(std::size_t size);
Bytes Incompressible(std::size_t size);

}  // namespace norix::testing
