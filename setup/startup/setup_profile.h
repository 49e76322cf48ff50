#pragma once

// Reads WorkspaceDir + "default.ini" ([brimset] main=...) into BrandName (the
// value less its last four characters) and MainExeName (the value with ASCII
// letters upper-cased). Silent: a missing file, section or key leaves both empty.
void ReadSetupProfile();
