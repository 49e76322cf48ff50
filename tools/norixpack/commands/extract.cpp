// norixpack extract ARCHIVE DIR: the archive as the setup would install it,
// with .dir members expanded into folders; DIR appears whole or not at all.
#include <string>

#include "formats/archive_name.h"
#include "tools/norixpack/commands/cli.h"
#include "tools/norixpack/host/host_files.h"
#include "tools/norixpack/host/output_file.h"
#include "tools/norixpack/setup_checks/archive_members.h"

namespace norixpack {
namespace {

// Writes one archive level into an existing folder and calls itself for nested .dir members. The
// source text grows with the depth, as in "a.nzip:docs.dir", so that an error names the archive it
// came from.
void ExtractMembers(const std::vector<unsigned char>& compressed, const std::string& source, const std::string& folder) {
    std::vector<ArchiveMember> members;
    const std::string unreadable = ReadArchiveMembers(compressed, "'" + source + "'", members);
    if (!unreadable.empty()) throw CliError(unreadable);
    for (const ArchiveMember& member : members) {
        const std::string hostName = HostNameFromAnsi(member.header.name);
        // Conversion only joins bytes into characters, but the host form is what gets opened.
        if (!norix::formats::IsSafeArchiveName(hostName))
            throw CliError("'" + source + "': record name '" + hostName + "' leaves the destination folder");
        const std::string path = JoinHostPath(folder, hostName);
        if (norix::formats::IsDirArchiveName(member.header.name)) {
            // The name is checked again for what is left once ".dir" is cut off: "...dir" would
            // become "..", the parent folder.
            if (!norix::formats::IsSafeDirArchiveName(hostName))
                throw CliError("'" + source + "': directory member '" + hostName + "' would not expand into a sub-folder");
            // Drops the four characters of ".dir", so "docs.dir" is unpacked into "docs".
            const std::string subFolder = path.substr(0, path.size() - 4);
            MakeHostFolder(subFolder);
            // A .dir member without data is an empty folder, not an archive to read.
            if (!member.data.empty()) ExtractMembers(member.data, source + ":" + hostName, subFolder);
            // The times are set after the contents are written, since creating files in a folder
            // changes its modification time.
            SetHostTimes(subFolder, member.header.creationTime, member.header.lastWriteTime);
        } else {
            WriteHostFile(path, member.data);
            SetHostTimes(path, member.header.creationTime, member.header.lastWriteTime);
        }
    }
}

void RunExtract(const Arguments& args) {
    RequireArgumentCount(args, 2, "extract");
    const std::vector<unsigned char> compressed = ReadHostFile(args[0]);
    // The members go into the folder handed to the lambda, not straight into args[1]; an exception
    // from ExtractMembers passes through WriteOutputFolderAtomically.
    WriteOutputFolderAtomically(args[1], [&](const std::string& folder) { ExtractMembers(compressed, args[0], folder); });
}

}  // namespace
}  // namespace norixpack

NORIXPACK_COMMAND(extract, "ARCHIVE DIR", "extract an archive into a folder, expanding .dir members",
                  norixpack::RunExtract);
