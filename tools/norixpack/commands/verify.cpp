// norixpack verify [--list] [--winget] SETUP.exe: checks a built setup without
// installing it: the program, the trailer, the four members and every archive
// record. Prints what it found, or with --winget only the installer manifest
// for package managers; one line per problem on stderr and exit 1 unless all holds.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "formats/pe_image.h"
#include "formats/profile_text.h"
#include "formats/setup_profile.h"
#include "tools/norixpack/commands/cli.h"
#include "tools/norixpack/host/host_files.h"
#include "tools/norixpack/setup_checks/setup_verification.h"
#include "tools/norixpack/setup_checks/sha256.h"
#include "tools/norixpack/setup_checks/winget_manifest.h"

namespace norixpack {
namespace {

namespace fmt = norix::formats;

struct VerifyArguments {
    bool list = false;
    bool winget = false;
    std::string path;
};

VerifyArguments ParseVerifyArguments(const Arguments& args) {
    VerifyArguments parsed;
    Arguments rest;
    for (const std::string& arg : args) {
        if (arg == "--list" && !parsed.list) parsed.list = true;
        else if (arg == "--winget" && !parsed.winget) parsed.winget = true;
        else rest.push_back(arg);
    }
    if (rest.size() != 1 || (parsed.list && parsed.winget)) throw CliError(UsageLine("verify"));
    parsed.path = rest[0];
    return parsed;
}

// The entry's values and the brand, in the profile's own encoding (UTF-8
// after a byte order mark, GBK otherwise), as UTF-8.
WingetFacts FactsOf(const Verification& result, const std::vector<unsigned char>& file, const std::string& path) {
    const std::string profile(result.profileText.begin(), result.profileText.end());
    const bool utf8 = fmt::StartsWithUtf8ByteOrderMark(profile);
    const auto asUtf8 = [&](const std::string& stored) {
        const std::optional<std::string> text = utf8 ? stored : Utf8FromGbk(stored);
        if (!text) throw CliError("'" + path + "': the profile's '" + stored + "' is no GBK text");
        return *text;
    };
    const auto value = [&](const char* key) {
        return asUtf8(fmt::ReadProfileValue(profile, fmt::kUninstallSection, key).value_or(""));
    };
    WingetFacts facts;
    facts.displayName = value(fmt::kUninstallDisplayNameKey);
    if (facts.displayName.empty())
        throw CliError("'" + path + "': the setup writes no installed-programs entry (packed without "
                       "--uninstall-entry), by which package managers find the product installed");
    facts.displayVersion = value(fmt::kUninstallDisplayVersionKey);
    facts.publisher = value(fmt::kUninstallPublisherKey);
    facts.entryKey = asUtf8(result.profile.brandName);
    facts.architecture = result.machine == fmt::kMachineAmd64 ? "x64" : "x86";
    facts.sha256 = Sha256Hex(file.data(), file.size());
    return facts;
}

void RunVerify(const Arguments& args) {
    const VerifyArguments parsed = ParseVerifyArguments(args);
    const std::string& path = parsed.path;
    if (!IsHostFile(path)) throw CliError("'" + path + "' is missing or not a file");
    if (HostFileSize(path) > 0xFFFFFFFFull) throw CliError("'" + path + "' is larger than any setup can be (4 GiB)");
    const std::vector<unsigned char> file = ReadHostFile(path);
    const Verification result = VerifySetup(file, parsed.winget ? nullptr : stdout, &TerminalTextFromGbk);
    if (parsed.list) {
        std::printf("installed tree:\n");
        for (const InstalledEntry& entry : result.tree)
            std::printf("  %s%s\n", TerminalTextFromGbk(entry.path).c_str(),
                        entry.isFolder ? "" : ("  " + std::to_string(entry.size)).c_str());
    }
    if (!result.problems.empty()) {
        // What was found stands in front of the problems when both go to one terminal.
        std::fflush(stdout);
        std::vector<std::string> lines;
        for (const std::string& problem : result.problems) lines.push_back("'" + path + "': " + problem);
        throw CliError(lines);
    }
    if (parsed.winget) std::fputs(WingetInstallerManifest(FactsOf(result, file, path)).c_str(), stdout);
    else std::printf("verified: all holds\n");
}

}  // namespace
}  // namespace norixpack

NORIXPACK_COMMAND(verify, "[--list | --winget] SETUP.exe",
                  "check a built setup (program, signature, trailer, library, profile, languages, product archive) "
                  "without installing it; --list prints the tree the setup would install, --winget only an "
                  "installer manifest for package managers (winget) to complete with the setup's address",
                  norixpack::RunVerify);
