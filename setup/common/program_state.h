// The setup's program-wide values, in one place so that every reader and
// writer of shared state is easy to find.
//
// The strings of start-up are set on the main thread before the install
// worker starts and only read afterwards. The worker's results are written
// before it clears InstallRunning and posts its close request; FormClose reads
// them only after that request, so no lock is needed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CCompress;

// Set by start-up.
extern std::string WorkspaceDir;  // always "C:\~PhoneSetupTemp\"
extern std::string InstallDir;    // chosen folder, trimmed, ending in a backslash
extern std::string BrandName;     // the profile's `main` less its last four characters
extern std::string MainExeName;   // the profile's `main`, ASCII letters upper-cased

// Created by PrepareWorkspace; destroyed (unloading the library) by FormClose
// or the workspace guard.
extern CCompress* TheCompressor;

// The install worker's state and results.
extern volatile bool InstallRunning;
extern volatile bool InstallSucceeded;
extern std::string FailureText;
extern std::string UpdaterPath;
extern HANDLE InstallThread;
