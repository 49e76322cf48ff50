// norixpack extract ARCHIVE DIR: the archive as the setup would install it,
// with .dir members expanded into folders; DIR appears whole or not at all.
#include <string>

#include "cli.h"
#include "formats/archive_name.h"
#include "support_archive_reader.h"
#include "support_host_files.h"
#include "support_output_file.h"

namespace norixpack {
namespace {

void ExtractMembers(const std::vector<unsigned char>& compressed, const std::string& source, const std::string& folder) {
    for (const ArchiveMember& member : ReadArchiveMembers(compressed, source)) {
        const std::string hostName = HostNameFromAnsi(member.header.name);
        // Conversion only joins bytes into characters, but the host form is what gets opened.
        if (!norix::formats::IsSafeArchiveName(hostName))
            throw CliError("'" + source + "': record name '" + hostName + "' leaves the destination folder");
        const std::string path = JoinHostPath(folder, hostName);
        if (norix::formats::IsDirArchiveName(member.header.name)) {
            if (!norix::formats::IsSafeDirArchiveName(hostName))
                throw CliError("'" + source + "': directory member '" + hostName + "' would not expand into a sub-folder");
            const std::string subFolder = path.substr(0, path.size() - 4);
            MakeHostFolder(subFolder);
            if (!member.data.empty()) ExtractMembers(member.data, source + ":" + hostName, subFolder);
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
    WriteOutputFolderAtomically(args[1], [&](const std::string& folder) { ExtractMembers(compressed, args[0], folder); });
}

}  // namespace
}  // namespace norixpack

NORIXPACK_COMMAND(extract, "ARCHIVE DIR", "extract an archive into a folder, expanding .dir members",
                  norixpack::RunExtract);
