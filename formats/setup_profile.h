// What the setup profile (payload member 3, default.ini) holds for the setup
// beyond the product's own settings, as key names the packer writes and the
// setup reads. Values are text in the profile's own encoding.
#pragma once

namespace norix::formats {

// The profile names the product's main program as [brimset] main=<file name>;
// the brand is that name without its last four characters (".exe"), and a
// shorter name is the brand as it stands.
inline constexpr char kProfileSection[] = "brimset";
inline constexpr char kProfileMainKey[] = "main";
// What the install takes on the target drive, which the packer writes into
// the profile and the setup checks before it writes anything, as decimal
// byte counts: [setup] InstalledSize= the product's files, ExpansionSize= the
// directory archives (".dir" members, at every depth) that lie on the drive
// while they are expanded.
inline constexpr char kSetupSizesSection[] = "setup";
inline constexpr char kInstalledSizeKey[] = "InstalledSize";
inline constexpr char kExpansionSizeKey[] = "ExpansionSize";
// For the packer's GBK bytes and the setup's UTF-16 text alike.
template <typename Text>
Text BrandNameOfMainProgram(const Text& main) {
    return main.size() >= 4 ? main.substr(0, main.size() - 4) : main;
}

// The entry in Windows' installed programs that the setup writes after a
// successful install when the profile asks for it: [uninstall] DisplayName=
// not empty. norixpack writes the section from the publisher's details
// (setup --uninstall-entry); QuietSwitch is what the product's uninstaller
// takes to run without a window, added to QuietUninstallString when given.
inline constexpr char kUninstallSection[] = "uninstall";
inline constexpr char kUninstallDisplayNameKey[] = "DisplayName";
inline constexpr char kUninstallDisplayVersionKey[] = "DisplayVersion";
inline constexpr char kUninstallPublisherKey[] = "Publisher";
inline constexpr char kUninstallQuietSwitchKey[] = "QuietSwitch";
// OwnUninstaller=1: the setup carries its own uninstaller (norixpack setup
// --uninstaller), the top-level file kUninstallerFileName of the product
// archive, which the entry's UninstallString names; without it that file is
// the product's own, if it has one.
inline constexpr char kUninstallOwnUninstallerKey[] = "OwnUninstaller";
inline constexpr char kUninstallOwnUninstallerValue[] = "1";
inline constexpr char kUninstallerFileName[] = "Uninstall.exe";
// What the carried uninstaller takes to run without a window, and so the
// quiet switch recorded when the publisher names none.
inline constexpr char kCarriedUninstallerQuietSwitch[] = "/S";

}  // namespace norix::formats
