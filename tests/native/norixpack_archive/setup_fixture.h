// The inputs of one setup as a publisher has them (a stub and a library as
// PE images, the profile, the three language files, a product folder), and
// setups assembled byte by byte, for the cases norixpack itself refuses to write.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/pe_image.h"
#include "formats/pe_resources.h"
#include "tests/support/norixpack_runner.h"
#include "tests/support/record_archive.h"

namespace norix::testing {

using Bytes = std::vector<unsigned char>;

std::string AsString(const Bytes& bytes);
Bytes AsBytes(const std::string& text);

// A language file with the section Messages and keys 1 to 27.
std::string LanguageFile(const std::string& greeting);

struct SetupInputs {
    explicit SetupInputs(const ScratchFolder& scratch);
    // norixpack setup with every option; `output` relative to the scratch folder.
    std::vector<std::string> Arguments(const std::string& output) const;
    // Replaces the value of `option` in a list of arguments.
    static void Replace(std::vector<std::string>& args, const std::string& option, const std::string& value);

    std::filesystem::path root;
};

// Member contents by payload index (product, languages, library, profile).
using Members = std::array<Bytes, 4>;
// The members a good setup carries: built from the same pieces as SetupInputs.
Members GoodMembers();
Bytes AssembleSetup(const Bytes& stub, const Members& members);
// The image with its header's checksum filled in.
Bytes WithPeChecksum(Bytes image);

// The manifest of ResourceStub.
extern const std::string kManifest;
// A stub as the Windows builds link it, as far as resources go: a manifest and a version resource.
Bytes ResourceStub();
// norixpack setup on the resource stub, with the four publisher options that go together.
std::vector<std::string> PublisherArguments(const ScratchFolder& scratch, const SetupInputs& inputs);

// A setup norixpack wrote: its program's header and resources, its members.
struct BuiltSetup {
    Bytes file;
    norix::formats::PeImage header;
    std::vector<norix::formats::Resource> resources;
    Members members;
    std::string profile;
};
BuiltSetup ReadSetup(const std::filesystem::path& path);

// A refused run: exit 1, one line on stderr that holds `reported`, and no `output`.
void ExpectOneLineRefusal(const RunResult& result, const std::string& reported, const std::filesystem::path& output);
// A parameterised case's name made of its description.
std::string CaseName(const std::string& what);

// A small Windows program standing in for the uninstaller a setup carries.
Bytes UninstallerProgram();
// PublisherArguments with the entry and --uninstaller, its program in the scratch folder.
std::vector<std::string> CarryingArguments(const ScratchFolder& scratch, const SetupInputs& inputs);

}  // namespace norix::testing
