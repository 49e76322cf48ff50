// norixpack list ARCHIVE: names, sizes and times, .dir members opened and indented.
#include <cstdio>
#include <string>

#include "cli.h"
#include "support_archive_reader.h"
#include "support_filetime.h"
#include "support_host_files.h"

namespace norixpack {
namespace {

// Names are shown in the host's form where they convert; raw bytes otherwise.
std::string DisplayName(const std::string& ansiName) {
    try {
        return HostNameFromAnsi(ansiName);
    } catch (const CliError&) {
        return ansiName;
    }
}

void ListMembers(const std::vector<unsigned char>& compressed, const std::string& source, int depth) {
    for (const ArchiveMember& member : ReadArchiveMembers(compressed, source)) {
        char created[48], written[48];
        std::printf("%*s%-*s %10u  created %s  written %s\n", depth * 2, "", 40 - depth * 2,
                    DisplayName(member.header.name).c_str(), member.header.dataLength,
                    FormatFileTime(member.header.creationTime, created),
                    FormatFileTime(member.header.lastWriteTime, written));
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
