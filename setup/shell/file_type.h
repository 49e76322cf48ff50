// Ties a document extension to the program that opens it, under
// HKEY_CLASSES_ROOT, or removes that tie again.
#pragma once

#include <string>

namespace norix::setup {

// Register mode writes the extension key, ProgID\shell\open\command and
// ProgID\DefaultIcon (the ProgID is the extension without its dot, + "file");
// true when all three were written. Removal mode deletes those three keys and
// returns the outcome of the last deletion; it gives false as soon as one of
// them is missing.
bool RegisterFileType(std::wstring extension, std::wstring programPath, bool reg, int iconIndex);

// The open command stored for programPath: both the program and the
// document are quoted, so blanks in either path stay inside one argument.
std::wstring OpenCommandFor(const std::wstring& programPath);

}  // namespace norix::setup
