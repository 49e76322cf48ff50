// How the setup ended, as its process exit code. The README's table of exit
// codes is the one users and scripts read; these are the same values.
#pragma once

namespace norix::setup {

enum class ExitCode : int {
    Installed = 0,
    Cancelled = 1,               // the user cancelled or stopped the installation
    SetupDamaged = 2,            // the setup file is damaged or incomplete, or cannot unpack itself
    ProductRunning = 3,          // the user gave up while the product or its updater was running
    InstallFolderUnusable = 4,   // the install folder cannot be created or written, or lacks the space
    WriteFailed = 5,             // writing the product failed
    AnotherCopyRunning = 6,      // another copy of the setup is running
    BadCommandLine = 7,          // reserved for the unattended install's switches
};

}  // namespace norix::setup
