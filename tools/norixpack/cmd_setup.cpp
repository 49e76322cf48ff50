// norixpack setup: the setup program followed by its payload of four members.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "formats/payload_trailer.h"
#include "support_archive_builder.h"
#include "support_host_files.h"
#include "support_output_file.h"

namespace norixpack {
namespace {

using norix::formats::kPayloadMemberCount;

// The registration at the end of the file spells the same options out again for the help text, so
// a changed option has to be edited in both places.
constexpr char kSetupUsage[] =
    "--stub NORIXInstall.exe --library norixcpr.dll --profile default.ini "
    "--languages DIR|FILE.nzip --product DIR|FILE.nzip -o OUT.exe";

// An empty string means "not given" in these fields. ParseSetupArguments relies on that to notice
// repeated and missing options, so no field may start with a default value.
struct SetupArguments {
    std::string stub;
    std::string output;
    std::string members[kPayloadMemberCount];  // by payload index
};

// Fills the fields from option and value pairs in whatever order they come. On return the stub,
// the output and the four members are non-empty; whether the paths exist is found out later, when
// RunSetup loads them.
SetupArguments ParseSetupArguments(const Arguments& args) {
    const std::map<std::string, int> memberOptions = {{"--product", norix::formats::ProductArchiveMember},
                                                      {"--languages", norix::formats::LanguageArchiveMember},
                                                      {"--library", norix::formats::LibraryMember},
                                                      {"--profile", norix::formats::ProfileMember}};
    SetupArguments parsed;
    // Options sit at even positions and the word after each is its value, even one that looks like
    // an option: "--stub -o" makes "-o" the stub's path.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) throw CliError("option " + args[i] + " needs a value; usage: norixpack setup " + kSetupUsage);
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        std::string* slot = nullptr;
        if (option == "--stub") slot = &parsed.stub;
        else if (option == "-o") slot = &parsed.output;
        else if (auto found = memberOptions.find(option); found != memberOptions.end())
            slot = &parsed.members[found->second];
        else throw CliError("unknown option " + option + "; usage: norixpack setup " + kSetupUsage);
        if (!slot->empty()) throw CliError("option " + option + " given twice");
        *slot = value;
    }
    // An option given with an empty value ends up here too, since its slot still looks unset.
    if (parsed.stub.empty() || parsed.output.empty()) throw CliError(std::string("usage: norixpack setup ") + kSetupUsage);
    for (const std::string& member : parsed.members)
        if (member.empty()) throw CliError(std::string("usage: norixpack setup ") + kSetupUsage);
    return parsed;
}

// Compares the paths in canonical form, so that two spellings of one file still match. RunSetup
// calls this before it reads or writes anything.
void RefuseOutputThatIsAnInput(const SetupArguments& parsed) {
    const std::string output = CanonicalHostPath(parsed.output);
    std::vector<std::string> inputs(std::begin(parsed.members), std::end(parsed.members));
    inputs.push_back(parsed.stub);
    for (const std::string& input : inputs)
        if (CanonicalHostPath(input) == output)
            throw CliError("the output '" + parsed.output + "' is also an input; it would destroy '" + input + "'");
}

// A folder given for an archive member is archived first; a file is taken as it is.
std::vector<unsigned char> LoadMember(const std::string& path, int index) {
    // The index decides whether a folder is acceptable: one given for the library or the profile
    // falls through to the last branch and is reported as not a file.
    std::vector<unsigned char> data;
    if (IsHostFolder(path) && (index == norix::formats::ProductArchiveMember ||
                               index == norix::formats::LanguageArchiveMember))
        data = BuildFolderArchive(path);
    else if (IsHostFile(path)) {
        // Refused before reading, so that an oversized file is never loaded.
        if (HostFileSize(path) > norix::formats::kMaxPayloadSize)
            throw CliError("'" + path + "' is larger than the 2 GiB a setup's payload can hold");
        data = ReadHostFile(path);
    }
    else
        throw CliError("'" + path + "' is missing or not a file");
    if (data.empty()) throw CliError("'" + path + "' is empty; every payload member needs at least one byte");
    return data;
}

// A short count from fwrite is an error. The test for size zero keeps the possibly null data() of
// an empty vector away from fwrite.
void WriteAllTo(std::FILE* file, const unsigned char* data, std::size_t size, const std::string& path) {
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        throw CliError("cannot write '" + path + "': " + std::strerror(errno));
}

// Loads the stub and the members and checks their lengths before the output is started, so a bad
// input is reported without any output being written.
void RunSetup(const Arguments& args) {
    const SetupArguments parsed = ParseSetupArguments(args);
    RefuseOutputThatIsAnInput(parsed);

    const std::vector<unsigned char> stub = ReadHostFile(parsed.stub);
    if (stub.empty()) throw CliError("the stub '" + parsed.stub + "' is empty");
    // Members and lengths share the payload index, and lengths[i] must stay the size of
    // members[i]: WritePayload is told the lengths separately from the bytes that follow.
    std::vector<unsigned char> members[kPayloadMemberCount];
    std::uint64_t lengths[kPayloadMemberCount];
    for (int i = 0; i < kPayloadMemberCount; ++i) {
        members[i] = LoadMember(parsed.members[i], i);
        lengths[i] = members[i].size();
    }
    if (const char* problem = norix::formats::PayloadLengthProblem(lengths))
        throw CliError(std::string(problem) + "; the setup finds its members by signed 32-bit distances from its end");

    WriteOutputAtomically(parsed.output, [&](const std::string& temporaryPath) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(temporaryPath.c_str(), "wb"), std::fclose);
        if (!file) throw CliError("cannot create '" + temporaryPath + "': " + std::strerror(errno));
        WriteAllTo(file.get(), stub.data(), stub.size(), temporaryPath);
        // WritePayload's own bytes and the members' bytes go through this one sink into the file
        // that already holds the stub, so the order of calls is the order in the file.
        const norix::formats::PayloadByteSink sink = [&](const unsigned char* data, std::size_t size) {
            WriteAllTo(file.get(), data, size, temporaryPath);
        };
        norix::formats::WritePayload(
            lengths, [&](int index) { sink(members[index].data(), members[index].size()); }, sink);
        // fclose writes out what is still buffered, so a full disk may show only here. release()
        // gives up ownership first; otherwise the unique_ptr would close the file a second time.
        if (std::fclose(file.release()) != 0)
            throw CliError("cannot write '" + temporaryPath + "': " + std::strerror(errno));
    });
}

}  // namespace
}  // namespace norixpack

NORIXPACK_COMMAND(setup, "--stub NORIXInstall.exe --library norixcpr.dll --profile default.ini --languages DIR|FILE.nzip "
                         "--product DIR|FILE.nzip -o OUT.exe",
                  "append the payload (profile, library, language and product archives) to the setup program",
                  norixpack::RunSetup);
