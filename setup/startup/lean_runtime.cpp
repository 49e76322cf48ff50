// The pieces of the C++ runtime that NORIXInstall replaces with smaller ones
// of its own, so that the stub carries only what it uses. Linked into the
// program alone: the tests keep the runtime's originals.
//
// The runtime's checks (a string longer than it can be, a string made from a
// null pointer...) throw through its std::__throw_* functions. The originals
// build std::length_error and its kin, whose message the runtime keeps in its
// old reference-counted string; that string, its exception classes and what
// they in turn pull in cost the stub about 75 KB. The setup never catches
// those types by name, only as std::exception or with catch (...), so a
// std::exception that carries the same message keeps every handler working as
// before. Running out of memory still throws std::bad_alloc.
//
// Each replacement is linked in through the linker's --wrap: every call of
// the runtime function, the runtime's own calls included, goes to
// __wrap_<its symbol> below, and the original stays in the runtime, linked
// only where something else of its unit is needed (std::system_category
// brings std::__throw_system_error along, and the link still works; the
// stub's size limit then tells). cmake/LeanRuntime.cmake reads the symbols
// from the LEAN_REPLACEMENT lines of this file and, after each link, fails
// the build naming this file when the compiler's runtime no longer matches
// it: a symbol the runtime no longer defines, or a function of the units
// replaced as a whole (functexcept.o, vterminate.o) that has no replacement
// here.
#include <cstdlib>
#include <exception>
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

// The replacement of the runtime function whose symbol is `symbol`, with the
// C++ declaration in the comment beside it.
#define LEAN_REPLACEMENT(symbol) extern "C" [[noreturn]] void __wrap_##symbol

LEAN_REPLACEMENT(_ZSt17__throw_bad_allocv)() { throw std::bad_alloc(); }  // std::__throw_bad_alloc()
// std::__throw_bad_array_new_length()
LEAN_REPLACEMENT(_ZSt28__throw_bad_array_new_lengthv)() { throw std::bad_array_new_length(); }
LEAN_REPLACEMENT(_ZSt16__throw_bad_castv)() { throw std::bad_cast(); }  // std::__throw_bad_cast()
LEAN_REPLACEMENT(_ZSt18__throw_bad_typeidv)() { throw std::bad_typeid(); }  // std::__throw_bad_typeid()
LEAN_REPLACEMENT(_ZSt21__throw_bad_exceptionv)() { throw std::bad_exception(); }  // std::__throw_bad_exception()
// std::__throw_logic_error(const char*) and the others that take a message.
LEAN_REPLACEMENT(_ZSt19__throw_logic_errorPKc)(const char* what) { throw RuntimeCheckFailure(what); }
LEAN_REPLACEMENT(_ZSt20__throw_domain_errorPKc)(const char* what) { throw RuntimeCheckFailure(what); }
LEAN_REPLACEMENT(_ZSt24__throw_invalid_argumentPKc)(const char* what) { throw RuntimeCheckFailure(what); }
LEAN_REPLACEMENT(_ZSt20__throw_length_errorPKc)(const char* what) { throw RuntimeCheckFailure(what); }
LEAN_REPLACEMENT(_ZSt20__throw_out_of_rangePKc)(const char* what) { throw RuntimeCheckFailure(what); }
// std::__throw_out_of_range_fmt(const char*, ...): the format's arguments
// (positions and sizes) are left out of the message.
LEAN_REPLACEMENT(_ZSt24__throw_out_of_range_fmtPKcz)(const char* format, ...) { throw RuntimeCheckFailure(format); }
LEAN_REPLACEMENT(_ZSt21__throw_runtime_errorPKc)(const char* what) { throw RuntimeCheckFailure(what); }
LEAN_REPLACEMENT(_ZSt19__throw_range_errorPKc)(const char* what) { throw RuntimeCheckFailure(what); }
LEAN_REPLACEMENT(_ZSt22__throw_overflow_errorPKc)(const char* what) { throw RuntimeCheckFailure(what); }
LEAN_REPLACEMENT(_ZSt23__throw_underflow_errorPKc)(const char* what) { throw RuntimeCheckFailure(what); }
// std::__throw_system_error(int): a lock of std::mutex that the system refuses.
LEAN_REPLACEMENT(_ZSt20__throw_system_errori)(int) { throw RuntimeCheckFailure("a lock failed"); }

// __gnu_cxx::__verbose_terminate_handler(), when an exception escapes
// everything. The runtime's handler prints the exception's demangled type to
// standard error, which the windowed setup does not have, and brings the
// whole name demangler (about 45 KB) along; this one only ends the process
// the way that handler does after printing.
LEAN_REPLACEMENT(_ZN9__gnu_cxx27__verbose_terminate_handlerEv)() { std::abort(); }
