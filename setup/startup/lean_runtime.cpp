// The pieces of the C++ runtime that NORIXInstall replaces with smaller ones
// of its own, so that the stub carries only what it uses. Linked into the
// program alone: the tests keep the runtime's originals.
//
// The runtime's checks (a string longer than it can be, a string made from a
// null pointer...) throw through these functions. The originals build std::length_error and its kin, whose message
// the runtime keeps in its old reference-counted string; that string, its
// exception classes and what they in turn pull in cost the stub about 75 KB.
// The setup never catches those types by name, only as std::exception or
// with catch (...), so a std::exception that carries the same message keeps
// every handler working as before. Running out of memory still throws
// std::bad_alloc.
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>

namespace {

class RuntimeCheckFailure : public std::exception {
public:
    explicit RuntimeCheckFailure(const char* what) : what_(what != nullptr ? what : "runtime check failed") {}
    const char* what() const noexcept override { return what_; }

private:
    const char* what_;  // the runtime passes string literals
};

}  // namespace

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_bad_exception() { throw bad_exception(); }
void __throw_logic_error(const char* what) { throw RuntimeCheckFailure(what); }
void __throw_domain_error(const char* what) { throw RuntimeCheckFailure(what); }
void __throw_invalid_argument(const char* what) { throw RuntimeCheckFailure(what); }
void __throw_length_error(const char* what) { throw RuntimeCheckFailure(what); }
void __throw_out_of_range(const char* what) { throw RuntimeCheckFailure(what); }
// The format's arguments (positions and sizes) are left out of the message.
void __throw_out_of_range_fmt(const char* format, ...) { throw RuntimeCheckFailure(format); }
void __throw_runtime_error(const char* what) { throw RuntimeCheckFailure(what); }
void __throw_range_error(const char* what) { throw RuntimeCheckFailure(what); }
void __throw_overflow_error(const char* what) { throw RuntimeCheckFailure(what); }
void __throw_underflow_error(const char* what) { throw RuntimeCheckFailure(what); }
// A lock of std::mutex that the system refuses.
void __throw_system_error(int) { throw RuntimeCheckFailure("a lock failed"); }

}  // namespace std

namespace __gnu_cxx {

// When an exception escapes everything. The runtime's handler prints the
// exception's demangled type to standard error, which the windowed setup does
// not have, and brings the whole name demangler (about 45 KB) along; this one
// only ends the process the way that handler does after printing.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
