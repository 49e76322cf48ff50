#include "tools/norixpack/setup_checks/winget_manifest.h"

namespace norixpack {
namespace {

constexpr char kManifestVersion[] = "1.10.0";

// The setup's exit codes (README.md) in winget's words; 0 is success, which
// winget knows without being told.
struct ExitCodeMeaning {
    int code;
    const char* response;
    const char* meaning;
};
const ExitCodeMeaning kExitCodes[] = {
    {1, "cancelledByUser", "cancelled by the user"},
    {2, "contactSupport", "the setup file is damaged or incomplete"},
    {3, "packageInUse", "the product or its updater is running"},
    {4, "diskFull", "the install folder lacks the space, or cannot be created or written"},
    {5, "fileInUse", "writing the product failed: a file in use or read-only, named in the log"},
    {6, "installInProgress", "another copy of the setup is running"},
    {7, "invalidParameter", "a bad command line"},
    {8, "downgrade", "a newer version is installed"},
};

// A YAML scalar in single quotes, where only the quote itself is doubled.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

constexpr std::size_t kMaxIdentifierPart = 32;  // characters

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// A part of the package's identifier: the UTF-8 text less the characters
// winget refuses there, at most 32 characters of it.
std::string IdentifierPart(const std::string& text) {
    std::string part;
    std::size_t characters = 0;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) <= 0x20 || std::string(".\\/:*?\"<>|").find(c) != std::string::npos) continue;
        if (StartsCharacter(c) && ++characters > kMaxIdentifierPart) break;
        part += c;
    }
    return part.empty() ? "FillIn" : part;
}

}  // namespace

std::string WingetInstallerManifest(const WingetFacts& facts) {
    std::string yaml = std::string("# yaml-language-server: $schema=https://aka.ms/winget-manifest.installer.") +
                       kManifestVersion + ".schema.json\n";
    yaml += "# Written by norixpack verify --winget. Fill in InstallerUrl, and check PackageIdentifier.\n\n";
    yaml += "PackageIdentifier: " + Quoted(IdentifierPart(facts.publisher) + "." + IdentifierPart(facts.displayName)) + "\n";
    yaml += "PackageVersion: " + Quoted(facts.displayVersion) + "\n";
    yaml += "InstallerType: exe\nScope: machine\nElevationRequirement: elevationRequired\nUpgradeBehavior: install\n";
    // The setup has no window-free mode with a progress bar: /S for both.
    // winget puts the install location last, where /D= must stand. An
    // upgrade is a silent install that finds the installed folder by itself.
    yaml += "InstallerSwitches:\n  Silent: /S\n  SilentWithProgress: /S\n  InstallLocation: /D=<INSTALLPATH>\n";
    yaml += "  Log: '\"/LOG=<LOGPATH>\"'\n  Upgrade: /S\n";
    yaml += "# InstallerSuccessCodes: none; the setup succeeds with 0 alone.\nExpectedReturnCodes:\n";
    for (const ExitCodeMeaning& code : kExitCodes)
        yaml += "- InstallerReturnCode: " + std::to_string(code.code) + "\n  ReturnResponse: " + code.response +
                "  # " + code.meaning + "\n";
    yaml += "AppsAndFeaturesEntries:\n- DisplayName: " + Quoted(facts.displayName) +
            "\n  DisplayVersion: " + Quoted(facts.displayVersion) + "\n  Publisher: " + Quoted(facts.publisher) +
            "\n  ProductCode: " + Quoted(facts.entryKey) + "\n";
    yaml += "Installers:\n- Architecture: " + facts.architecture +
            "\n  InstallerUrl: <the https address the setup is served from>\n  InstallerSha256: " + facts.sha256 + "\n";
    return yaml + "ManifestType: installer\nManifestVersion: " + kManifestVersion + "\n";
}

}  // namespace norixpack
