// norixpack decompress [--threads N] IN OUT: every stream of IN in a row, as
// the library's UnCompressFile reads them.
#include <string>

#include "codec/exports/codec_file.h"
#include "tools/norixpack/commands/cli.h"
#include "tools/norixpack/commands/threads_option.h"
#include "tools/norixpack/host/input_file.h"
#include "tools/norixpack/host/output_file.h"
#include "tools/norixpack/host/progress.h"

namespace norixpack {
namespace {

using namespace norix::codec;

// Turns the codec's result code into an error for the user and never returns. It needs the input
// stream still open, because the stream's error flag is part of the decision.
[[noreturn]] void ThrowFor(int code, InputFile& input, const OutputFile& output) {
    const std::string in = "'" + input.Path() + "'";
    switch (code) {
        case CodecMagicError:
            throw CliError(in + " is not a NORIX compressed stream");
        case CodecDataError:
            throw CliError(in + " is corrupt: its compressed data are damaged");
        case CodecUnexpectedEof:
            throw CliError(in + " is truncated: it ends inside a compressed stream");
        case CodecMemError:
            throw CliError("out of memory while decompressing " + in);
        case CodecIoError:
            // The codec has one code for failed reads and failed writes. The input's error flag
            // tells them apart: if it is not set, the output is blamed.
            if (input.Stream() != nullptr && std::ferror(input.Stream()) != 0)
                throw CliError("cannot read " + in);
            throw CliError("cannot write '" + output.Path() + "'");
        default:
            throw CliError("decompressing " + in + " failed (code " + std::to_string(code) + ")");
    }
}

void Decompress(const Arguments& options) {
    // A copy, because TakeThreadsOption changes the list it is given. It has to run before the
    // count check, which expects just IN and OUT.
    Arguments args = options;
    const int threads = TakeThreadsOption(args);
    RequireArgumentCount(args, 2, "decompress");
    InputFile input(args[0]);
    // An empty input is refused before the output is opened.
    if (input.Size() == 0) throw CliError("'" + input.Path() + "' is empty, not a NORIX compressed stream");
    RefuseOutputThatIsTheInput(args[1], input);
    OutputFile output(args[1]);
    const Progress progress("decompressing", input.Size());

    int code = CodecOk;
    if (!DecompressFileStreamParallel(input.Stream(), output.Stream(), threads, &code, progress.Hook()))
        ThrowFor(code, input, output);
    // Reached after a full success only; ThrowFor leaves the function by an exception, so a
    // partial result is never committed.
    output.Commit();
}

}  // namespace

NORIXPACK_COMMAND(decompress, "[--threads N] IN OUT",
                  "decompress every NORIX stream of a file "
                  "(blocks decoded on N threads, default every core; the same output)",
                  Decompress);

}  // namespace norixpack
