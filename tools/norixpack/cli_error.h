// The one way a failure leaves norixpack: every layer throws CliError, and the
// handler in commands/main.cpp prints each of its lines as "norixpack: <line>"
// on stderr and exits 1.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace norixpack {

// A failure the user caused or must act on.
class CliError : public std::runtime_error {
public:
    explicit CliError(const std::string& line) : std::runtime_error(line), lines_{line} {}
    // Several failures found at once (the checks of a setup's inputs, verify's
    // problems), a line each; at least one.
    explicit CliError(const std::vector<std::string>& lines)
        : std::runtime_error(lines.empty() ? std::string() : lines.front()), lines_(lines) {}

    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

}  // namespace norixpack
