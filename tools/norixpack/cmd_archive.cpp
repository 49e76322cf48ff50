// norixpack archive [--threads N] DIR OUT.nzip: the folder as the setup's
// archive format, blocks compressed on N threads (default: every core).
#include "cli.h"
#include "support_archive_builder.h"
#include "support_output_file.h"
#include "support_progress.h"
#include "support_threads.h"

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
