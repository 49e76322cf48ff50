// The setup profile in the workspace, read once at start-up into the values
// the rest of the run uses.
#pragma once

#include "setup/install/install_session.h"

namespace norix::setup {

// Reads the profile ([brimset] main=...) in the session's workspace into its
// product's brandName (the value less its last four characters) and
// mainExeName (the value with ASCII letters upper-cased), the install's sizes
// into its profile's installSpaceNeeded and the [uninstall] section into its
// profile's programsEntry. Silent: a missing file, section or key leaves them
// empty.
void ReadSetupProfile(InstallSession& session);

}  // namespace norix::setup
