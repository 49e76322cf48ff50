/*
 * Finds the default files of a setup next to the running program. A table-like function gives the
 * file name of a part, whether it depends on the architecture and the option to name in an error;
 * the path is built from that and tested for existence.
 */
#include "tools/norixpack/commands/installed_kit.h"

#include "tools/norixpack/cli_error.h"
#include "tools/norixpack/host/host_files.h"

namespace norixpack {
namespace {

struct PartFacts {
    const char* what;    // for "no ... found"
    const char* option;  // that gives it instead
    bool perArch;
    const char* name;
    bool isFolder;
};

PartFacts FactsOf(KitPart part) {
    switch (part) {
        case KitPart::Stub: return {"stub", "--stub", true, "NORIXInstall.exe", false};
        case KitPart::Library: return {"library", "--library", true, "norixcpr.dll", false};
        case KitPart::Uninstaller: return {"uninstaller", "--uninstaller-program", true, "NORIXUninstall.exe", false};
        // Leaves the switch for the return below, which also gives the compiler a value for every
        // path.
        case KitPart::Languages: break;
    }
    return {"language files", "--languages", false, "languages", true};
}

}  // namespace

void CheckArch(const std::string& arch) {
    if (arch != "x86" && arch != "x64") throw CliError("--arch takes x86 or x64, not '" + arch + "'");
}

std::string InstalledKitPath(KitPart part, const std::string& arch) {
    const PartFacts facts = FactsOf(part);
    // A program in /opt/norix/bin looks in /opt/norix/share/norixpack, and for the x64 library in
    // x64/norixcpr.dll below that.
    const std::string share =
        JoinHostPath(JoinHostPath(ParentHostFolder(RunningProgramFolder()), "share"), "norixpack");
    // The language files serve both architectures, so arch plays no part in their path.
    const std::string folder = facts.perArch ? JoinHostPath(share, arch) : share;
    const std::string path = JoinHostPath(folder, facts.name);
    const bool found = facts.isFolder ? IsHostFolder(path) : IsHostFile(path);
    if (!found)
        throw CliError(std::string("no ") + facts.what + " found: '" + path + "' is missing; give " + facts.option +
                       " or install norixpack with its share/norixpack folder");
    return path;
}

}  // namespace norixpack
