// The setup's names, seen from the tests' own namespace.
#pragma once

namespace norix::setup {}

namespace norix::testing {
using namespace norix::setup;
}
