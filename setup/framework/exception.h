// The framework's exception: a failure with a message for the user, shown by
// the application's standard exception box when nobody handles it. The
// message is UTF-8, as what() of every exception is taken to be.
#pragma once

#include <exception>
#include <string>

namespace norix::setup::framework {

// A std::exception of its own rather than a std::runtime_error: the runtime's
// exception classes keep their message in a second string type of the
// runtime, which the setup's stub would otherwise have to carry.
class Exception : public std::exception {
public:
    explicit Exception(const std::string& message) : message_(message) {}
    const char* what() const noexcept override { return message_.c_str(); }
    std::string Message() const { return message_; }

private:
    std::string message_;
};

}  // namespace norix::setup::framework
