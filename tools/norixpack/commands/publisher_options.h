// The publisher's details that norixpack setup writes on the setup program
// (its version resource and its icon, which Explorer shows) and, on request,
// into its profile (the setup's entry in Windows' installed programs).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/icon_file.h"
#include "formats/version_resource.h"
#include "tools/norixpack/commands/cli.h"

namespace norixpack {

// Texts as UTF-8, taken from the command line.
struct PublisherDetails {
    std::string name;
    std::string versionText;  // as given; the string tables show it so
    norix::formats::VersionNumber version{};
    std::string publisher;
    std::string iconPath;
    std::string description;  // empty: the name followed by " Setup"
    std::string copyright;    // empty: none
    bool uninstallEntry = false;
    std::string quietSwitch;  // empty: none
    bool ownUninstaller = false;  // the setup carries its own Uninstall.exe
};

// Takes the publisher's options out of `args`; nothing when none is given.
// Throws CliError, one line, when they do not go together or a value is no
// one-line text or no version. With --uninstaller and no quiet switch, the
// carried uninstaller's own (/S) is recorded.
std::optional<PublisherDetails> TakePublisherOptions(Arguments& args);

// The images of the icon file. Throws CliError naming the file and its fault.
std::vector<norix::formats::IconImage> LoadPublisherIcon(const std::string& path);

// The stub with the publisher's version resource and icon in place of its
// own, every other resource as it was; the reason it cannot be, or an empty string.
std::string ApplyPublisherResources(std::vector<unsigned char>& stub, const PublisherDetails& details,
                                    const std::vector<norix::formats::IconImage>& icon,
                                    const std::string& outputPath);

// The profile with [uninstall] written in its own encoding (UTF-8 after a byte
// order mark, GBK otherwise), OwnUninstaller among it when the setup carries
// its own; the reason it cannot be, or an empty string.
std::string RecordUninstallEntry(std::vector<unsigned char>& profile, const PublisherDetails& details);

}  // namespace norixpack
