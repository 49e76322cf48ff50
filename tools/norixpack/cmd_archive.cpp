// norixpack archive DIR OUT.nzip: the folder as the setup's archive format.
#include "cli.h"
#include "support_archive_builder.h"
#include "support_output_file.h"
#include "support_progress.h"

namespace norixpack {
namespace {

void RunArchive(const Arguments& args) {
    RequireArgumentCount(args, 2, "archive");
    const FolderTotals totals = ScanFolder(args[0]);
    PackProgress progress(totals.files, totals.bytes);
    const std::vector<unsigned char> archive = BuildFolderArchive(args[0], &progress);
    WriteOutputFile(args[1], archive);
}

}  // namespace
}  // namespace norixpack

NORIXPACK_COMMAND(archive, "DIR OUT.nzip", "archive a folder (sub-folders as .dir members) into a compressed archive",
                  norixpack::RunArchive);
