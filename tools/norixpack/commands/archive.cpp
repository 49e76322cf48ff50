// norixpack archive [--threads N] DIR OUT.nzip: the folder as the setup's
// archive format, blocks compressed on N threads (default: every core).
#include "tools/norixpack/commands/cli.h"
#include "tools/norixpack/commands/threads_option.h"
#include "tools/norixpack/host/folder_archive.h"
#include "tools/norixpack/host/output_file.h"
#include "tools/norixpack/host/progress.h"

namespace norixpack {
namespace {

void RunArchive(const Arguments& options) {
    Arguments args = options;
    const int threads = TakeThreadsOption(args);
    RequireArgumentCount(args, 2, "archive");
    const FolderTotals totals = ScanFolder(args[0]);
    PackProgress progress(totals.files, totals.bytes);
    const std::vector<unsigned char> archive = BuildFolderArchive(args[0], &progress, threads);
    WriteOutputFile(args[1], archive);
}

}  // namespace
}  // namespace norixpack

NORIXPACK_COMMAND(archive, "[--threads N] DIR OUT.nzip",
                  "archive a folder (sub-folders as .dir members) into a compressed archive (N threads; the same archive)",
                  norixpack::RunArchive);
