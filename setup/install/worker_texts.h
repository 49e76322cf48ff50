// The failure texts of the install worker.
#pragma once

#include <string>

// MessageId::CopyFailed with every "001" (letter case ignored)
// replaced by `code`.
std::string CopyFailureText(const std::string& code);

// The same with the decimal value of a system error code.
std::string CopyFailureText(unsigned long systemError);
