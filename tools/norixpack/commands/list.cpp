// norixpack list ARCHIVE: names, sizes and times, .dir members opened and indented.
#include <cstdio>
#include <string>

#include "formats/archive_name.h"
#include "tools/norixpack/commands/cli.h"
#include "tools/norixpack/host/filetime.h"
#include "tools/norixpack/host/host_files.h"
#include "tools/norixpack/setup_checks/archive_members.h"

namespace norixpack {
namespace {

// Names are shown in the host's form where they convert; raw bytes otherwise.
std::string DisplayName(const std::string& ansiName) {
    try {
        // A name that does not convert must not stop the listing, so the conversion error is
        // swallowed here.
        return HostNameFromAnsi(ansiName);
    } catch (const CliError&) {
        return ansiName;
    }
}

// Prints one archive level and calls itself for nested ones. Rows are printed as it goes, so when
// a nested archive turns out unreadable, the rows before it are already on stdout.
void ListMembers(const std::vector<unsigned char>& compressed, const std::string& source, int depth) {
    std::vector<ArchiveMember> members;
    const std::string unreadable = ReadArchiveMembers(compressed, "'" + source + "'", members);
    if (!unreadable.empty()) throw CliError(unreadable);
    for (const ArchiveMember& member : members) {
        char created[48], written[48];
        // The indent and the name field share 40 columns, which keeps the sizes aligned: at depth
        // 2 there are 4 spaces and a field of 36. A longer name is not cut; it pushes the rest of
        // its row to the right.
        std::printf("%*s%-*s %10u  created %s  written %s\n", depth * 2, "", 40 - depth * 2,
                    DisplayName(member.header.name).c_str(), member.header.dataLength,
                    FormatFileTime(member.header.creationTime, created),
                    FormatFileTime(member.header.lastWriteTime, written));
        // An empty .dir member gets its row but is not opened, as it holds no archive to read.
        if (norix::formats::IsDirArchiveName(member.header.name) && !member.data.empty())
            ListMembers(member.data, source + ":" + DisplayName(member.header.name), depth + 1);
    }
}

void RunList(const Arguments& args) {
    RequireArgumentCount(args, 1, "list");
    ListMembers(ReadHostFile(args[0]), args[0], 0);
}

}  // namespace
}  // namespace norixpack

NORIXPACK_COMMAND(list, "ARCHIVE", "list an archive's records (times in UTC), .dir members indented", norixpack::RunList);
