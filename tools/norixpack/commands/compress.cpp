// norixpack compress [--threads N] IN OUT: one stream, written exactly as the
// library's CompressFile writes it (block size 1, work factor 30), with the
// blocks coded on N threads (default: every core).
#include <string>

#include "codec/exports/codec_file.h"
#include "tools/norixpack/commands/cli.h"
#include "tools/norixpack/commands/threads_option.h"
#include "tools/norixpack/host/input_file.h"
#include "tools/norixpack/host/output_file.h"
#include "tools/norixpack/host/progress.h"

namespace norixpack {
namespace {

void Compress(const Arguments& options) {
    Arguments args = options;
    const int threads = TakeThreadsOption(args);
    RequireArgumentCount(args, 2, "compress");
    InputFile input(args[0]);
    RefuseOutputThatIsTheInput(args[1], input);
    OutputFile output(args[1]);
    const Progress progress("compressing", input.Size());

    const int code =
        norix::codec::CompressFileStreamParallel(input.Stream(), output.Stream(), threads, progress.Hook());
    if (code == norix::codec::CodecOk) {
        output.Commit();
        return;
    }
    if (input.Stream() != nullptr && std::ferror(input.Stream()) != 0)
        throw CliError("cannot read '" + input.Path() + "'");
    if (code == norix::codec::CodecIoError) throw CliError("cannot write '" + output.Path() + "'");
    if (code == norix::codec::CodecMemError) throw CliError("out of memory while compressing");
    throw CliError("compressing '" + input.Path() + "' failed (code " + std::to_string(code) + ")");
}

}  // namespace

NORIXPACK_COMMAND(compress, "[--threads N] IN OUT",
                  "compress a file into one NORIX stream (N threads, default every core; the same stream)", Compress);

}  // namespace norixpack
