// The setup profile in the workspace, read once at start-up into the values
// the rest of the run uses.
#pragma once

namespace norix::setup {

// Reads WorkspaceDir + the profile ([brimset] main=...) into BrandName (the
// value less its last four characters) and MainExeName (the value with ASCII
// letters upper-cased), the install's sizes into InstallSpaceNeeded and the
// [uninstall] section into ProgramsEntry. Silent: a missing file, section or
// key leaves them empty.
void ReadSetupProfile();

}  // namespace norix::setup
