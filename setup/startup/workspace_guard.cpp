/*
 * Releases the workspace when the guard goes out of scope.
 */
#include "setup/startup/workspace_guard.h"

#include "setup/install/compress.h"

TDelTmpFile::~TDelTmpFile() { ReleaseWorkspace(); }
