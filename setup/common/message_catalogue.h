// The setup's wording, read from the language file of the system locale in
// the workspace. Every lookup reads the file anew, so texts must be fetched
// while the workspace exists; afterwards a lookup gives "error".
#pragma once

#include <string>

// Table numbers of GetMessageText: the sections "Messages" and "Windows".
constexpr int Messages = 1;
constexpr int Windows = 2;

// Message `number` of `table`, with every "\r\n" escape (either letter case)
// turned into CR LF; "error" when the file, section or key is missing or the
// table is neither 1 nor 2. Safe on the worker thread once the main thread has
// made the first lookup.
std::string GetMessageText(int table, int number);

// Sets LanguageTag (program_state.h) from the system default locale (3076 reads as 1028, 4100 as 2052).
void ResolveLanguageTag();

// Back to the state before the first lookup, so that a test can choose a
// language anew; the setup itself never calls it.
void ForgetMessageCatalogue();
