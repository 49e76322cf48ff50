// The framework's exception: a failure with a message for the user, shown by
// the application's standard exception box when nobody handles it.
#pragma once

#include <stdexcept>
#include <string>

namespace framework {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

}  // namespace framework
