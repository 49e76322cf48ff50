// The setup's program-wide values, in one place so that every reader and
// writer of shared state is easy to find.
//
// The strings of start-up are set on the main thread before the install
// worker starts and only read afterwards. The worker's results are written
// before it clears InstallRunning and posts its close request; FormClose reads
// them only after that request, so no lock is needed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CCompress;

// Set by start-up.
extern std::string WorkspaceDir;  // always "C:\~PhoneSetupTemp\"
extern std::string InstallDir;    // chosen folder, trimmed, ending in a backslash
extern std::string BrandName;     // the profile's `main` less its last four characters
extern std::string MainExeName;   // the profile's `main`, ASCII letters upper-cased

// Written by ExtractPayloadMember on the main thread during start-up: the
// lengths of the members copied so far, by member index. Member i is found
// from the lengths of members 0 to i - 1, so members are copied in index order.
extern std::uint32_t PayloadMemberLengths[4];

// "0x" and the locale identifier in at least four lower-case hex digits: the
// language file's name. Written by ResolveLanguageTag at the first message
// lookup on the main thread (cleared by ForgetMessageCatalogue); empty before,
// only read afterwards, the worker's lookups included.
extern std::string LanguageTag;

// Created by PrepareWorkspace; destroyed (unloading the library) by FormClose
// or the workspace guard.
extern CCompress* TheCompressor;

// The install worker's state and results.
extern volatile bool InstallRunning;
extern volatile bool InstallSucceeded;
extern std::string FailureText;
extern std::string UpdaterPath;
extern HANDLE InstallThread;
