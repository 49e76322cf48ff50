/*
 * Takes the publisher's options off a command line and applies them to the setup. Parsing comes
 * first and yields one set of details with texts in UTF-8 and a parsed version. From these, one
 * function rewrites the stub's icon and version resources, and another writes the uninstall entry
 * into the profile's bytes. Both change the buffer they are given and return a problem text, while
 * bad options and a bad icon file throw CliError.
 */
#include "tools/norixpack/commands/publisher_options.h"

#include <algorithm>
#include <utility>

#include "formats/pe_resources.h"
#include "formats/profile_text.h"
#include "formats/resource_section.h"
#include "formats/setup_profile.h"
#include "formats/utf16_text.h"
#include "tools/norixpack/host/host_files.h"

namespace norixpack {
namespace {

namespace fmt = norix::formats;
using Bytes = std::vector<unsigned char>;

// Larger than any icon a publisher draws, small enough to read whole.
constexpr std::uint64_t kMaxIconFileSize = 16u << 20;
// Image number i gets the id kFirstIconId + i. The group icon and the version may use 1 as well,
// because ids count separately within each resource type.
constexpr std::uint16_t kFirstIconId = 1;
constexpr std::uint16_t kGroupIconId = 1;
constexpr std::uint16_t kVersionId = 1;  // VS_VERSION_INFO, where the stub has none

// Needed together as soon as any publisher option is present, a switch included.
const char* const kRequiredOptions[] = {"--name", "--version", "--publisher", "--icon"};

// Where each option's value goes; the switches below take none.
struct ValueOption {
    const char* option;
    // A pointer to member lets the parser store into the right field without a branch per option;
    // a new option with a value needs just a field and a row in the table.
    std::string PublisherDetails::*slot;
    bool isText;  // a one-line text, as opposed to a path
};
const ValueOption kValueOptions[] = {
    {"--name", &PublisherDetails::name, true},
    {"--version", &PublisherDetails::versionText, true},
    {"--publisher", &PublisherDetails::publisher, true},
    {"--icon", &PublisherDetails::iconPath, false},
    {"--description", &PublisherDetails::description, true},
    {"--copyright", &PublisherDetails::copyright, true},
    {"--uninstall-quiet-switch", &PublisherDetails::quietSwitch, true},
};
struct SwitchOption {
    const char* option;
    bool PublisherDetails::*slot;
};
const SwitchOption kSwitchOptions[] = {
    {"--uninstall-entry", &PublisherDetails::uninstallEntry},
    {"--uninstaller", &PublisherDetails::ownUninstaller},
};

// The options that need --uninstall-entry.
void RequireUninstallEntry(const PublisherDetails& details) {
    // With the entry switched on, anything goes; without it, the options that would only describe
    // the entry are errors rather than being ignored.
    if (details.uninstallEntry) return;
    if (!details.quietSwitch.empty()) throw CliError("--uninstall-quiet-switch goes with --uninstall-entry");
    if (details.ownUninstaller) throw CliError("--uninstaller goes with --uninstall-entry");
}

// A text of the command line as UTF-8, on one line, not empty.
std::string OneLineText(const char* option, const std::string& value) {
    // Converted first, so that the checks below and the later users of the text deal with UTF-8
    // alone.
    const std::optional<std::string> utf8 = Utf8FromArgument(value);
    if (!utf8) throw CliError(std::string(option) + " '" + value + "' is no text in the command line's encoding");
    if (utf8->empty()) throw CliError(std::string(option) + " is empty");
    if (utf8->find_first_of("\r\n") != std::string::npos)
        throw CliError(std::string(option) + " holds a line break; the profile and the version texts take one line");
    return *utf8;
}

// Text that is not valid UTF-8 becomes an empty string. The option texts have already been through
// OneLineText; an output file name that could not be converted has not.
std::u16string Utf16(const std::string& utf8) { return fmt::Utf16FromUtf8(utf8).value_or(std::u16string()); }

// The file name of a path with either separator.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Ignores the case of ASCII letters: "Setup.EXE" gives "Setup". A name of just ".exe" gives an
// empty string, which VersionStrings then leaves out.
std::string WithoutExeExtension(const std::string& name) {
    if (name.size() < 4) return name;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension == ".exe" ? name.substr(0, name.size() - 4) : name;
}

std::vector<fmt::VersionString> VersionStrings(const PublisherDetails& details, const std::string& outputPath) {
    // For the output "out/Setup.exe" the original file name is "Setup.exe" and the internal name
    // "Setup". If the path cannot be converted, its raw bytes are used.
    const std::string fileName = FileNameOf(Utf8FromArgument(outputPath).value_or(outputPath));
    const std::string description = details.description.empty() ? details.name + " Setup" : details.description;
    std::vector<std::pair<const char16_t*, std::string>> strings = {
        {u"CompanyName", details.publisher},
        {u"FileDescription", description},
        {u"FileVersion", details.versionText},
        {u"InternalName", WithoutExeExtension(fileName)},
        {u"LegalCopyright", details.copyright},
        {u"OriginalFilename", fileName},
        {u"ProductName", details.name},
        {u"ProductVersion", details.versionText},
    };
    std::vector<fmt::VersionString> table;
    for (const auto& [key, value] : strings)
        if (!value.empty()) table.emplace_back(key, Utf16(value));
    return table;
}

// Tells which of the stub's resources are replaced. A type given by name never matches, whatever
// its id field holds.
bool IsPublisherType(const fmt::Resource& resource) {
    return !resource.type.isNamed && (resource.type.id == fmt::kResourceTypeIcon ||
                                      resource.type.id == fmt::kResourceTypeGroupIcon ||
                                      resource.type.id == fmt::kResourceTypeVersion);
}

fmt::ResourceKey Numbered(std::uint16_t id) { return fmt::ResourceKey{false, id, {}}; }

}  // namespace

// Removes the options it knows from args and leaves the other words in their order for the
// caller's own parser. Without any publisher option the result is nullopt, which is different from
// incomplete details: those throw.
std::optional<PublisherDetails> TakePublisherOptions(Arguments& args) {
    PublisherDetails details;
    bool given = false;
    std::vector<std::string> seen;
    Arguments rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        const auto valueOption = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                                              [&](const ValueOption& o) { return option == o.option; });
        const auto switchOption = std::find_if(std::begin(kSwitchOptions), std::end(kSwitchOptions),
                                               [&](const SwitchOption& o) { return option == o.option; });
        if (valueOption == std::end(kValueOptions) && switchOption == std::end(kSwitchOptions)) {
            rest.push_back(option);
            continue;
        }
        // The list of seen options, not the fields, detects repeats, so a switch given twice is
        // caught too. It also serves the check for required options below.
        if (std::find(seen.begin(), seen.end(), option) != seen.end()) throw CliError("option " + option + " given twice");
        seen.push_back(option);
        given = true;
        if (switchOption != std::end(kSwitchOptions)) {
            details.*(switchOption->slot) = true;
            continue;
        }
        if (i + 1 >= args.size()) throw CliError("option " + option + " needs a value");
        // The increment skips the value in the next round, so a value that looks like an option is
        // not parsed as one. The reference stays valid because args is not replaced until the loop
        // is over.
        const std::string& value = args[++i];
        details.*(valueOption->slot) = valueOption->isText ? OneLineText(valueOption->option, value) : value;
    }
    args = rest;
    if (!given) return std::nullopt;

    std::string missing;
    // Collects the absent options into one message: with --name alone it lists "--version,
    // --publisher, --icon".
    for (const char* required : kRequiredOptions)
        if (std::find(seen.begin(), seen.end(), required) == seen.end())
            missing += (missing.empty() ? "" : ", ") + std::string(required);
    if (!missing.empty())
        throw CliError("the publisher's details need --name, --version, --publisher and --icon together; missing " +
                       missing);
    // Runs before the default quiet switch is filled in. The other way round, --uninstaller
    // without --uninstall-entry would be reported as a quiet switch the user never typed.
    RequireUninstallEntry(details);
    if (details.ownUninstaller && details.quietSwitch.empty()) details.quietSwitch = fmt::kCarriedUninstallerQuietSwitch;
    // The numbers go into the version resource's binary part, while versionText stays as typed for
    // the version strings and the profile.
    const std::optional<fmt::VersionNumber> version = fmt::ParseVersionNumber(details.versionText);
    if (!version)
        throw CliError("--version '" + details.versionText +
                       "' is no version: 1 to 4 numbers from 0 to 65535 between dots, such as 2.4.1");
    details.version = *version;
    return details;
}

std::vector<fmt::IconImage> LoadPublisherIcon(const std::string& path) {
    if (!IsHostFile(path)) throw CliError("--icon '" + path + "' is missing or not a file");
    // The size is tested before ReadHostFile, so that a huge file is not loaded just to be
    // refused.
    if (HostFileSize(path) > kMaxIconFileSize) throw CliError("--icon '" + path + "' is larger than any icon (16 MiB)");
    std::vector<fmt::IconImage> images;
    const std::string problem = fmt::ReadIconFile(ReadHostFile(path), images);
    if (!problem.empty()) throw CliError("--icon '" + path + "': " + problem);
    return images;
}

// Builds the new resource list aside and hands it to ReplaceResourceSection in the last step. That
// call's text is returned as it is, so its problems reach the caller the same way as those found
// here.
std::string ApplyPublisherResources(Bytes& stub, const PublisherDetails& details,
                                    const std::vector<fmt::IconImage>& icon, const std::string& outputPath) {
    fmt::PeImage header;
    if (!fmt::ReadPeImage(stub.size(), fmt::ReaderOver(stub), header)) return "not a Windows PE program";
    std::vector<fmt::Resource> resources;
    const std::string unreadable = fmt::ReadResources(stub, header, resources);
    if (!unreadable.empty()) return "its resources cannot be read: " + unreadable;

    // The version resource keeps the stub's name and language; the icons take that language too.
    const auto stubVersion = std::find_if(resources.begin(), resources.end(), [](const fmt::Resource& r) {
        return !r.type.isNamed && r.type.id == fmt::kResourceTypeVersion;
    });
    // Defaults for a stub that has no version resource; otherwise its name and language replace
    // them, so the new one takes the old one's place.
    fmt::Resource version{Numbered(fmt::kResourceTypeVersion), Numbered(kVersionId), fmt::kLanguageUsEnglish, 0, {}};
    if (stubVersion != resources.end()) {
        version.name = stubVersion->name;
        version.language = stubVersion->language;
    }
    version.data = fmt::BuildVersionResource(details.version, VersionStrings(details, outputPath));
    // Drops the old icons and version and keeps the other resources. The erase invalidates
    // stubVersion, which is why its name and language were copied above.
    resources.erase(std::remove_if(resources.begin(), resources.end(), IsPublisherType), resources.end());
    resources.push_back(std::move(version));
    // Read back from the list, because version has been moved from. It is a copy, not a reference,
    // since the push_backs below may move the elements.
    const std::uint16_t language = resources.back().language;
    for (std::size_t i = 0; i < icon.size(); ++i)
        resources.push_back({Numbered(fmt::kResourceTypeIcon), Numbered(static_cast<std::uint16_t>(kFirstIconId + i)),
                             language, 0, icon[i].data});
    // The group refers to its images by id, so it must be given the same first id and the same
    // order as the loop above.
    resources.push_back({Numbered(fmt::kResourceTypeGroupIcon), Numbered(kGroupIconId), language, 0,
                         fmt::BuildGroupIcon(icon, kFirstIconId)});
    return fmt::ReplaceResourceSection(stub, resources);
}

// Works on a copy of the profile's text and returns an empty string on success. The profile itself
// is assigned after the last value, so an error halfway leaves it as it was.
std::string RecordUninstallEntry(Bytes& profile, const PublisherDetails& details) {
    std::string text(profile.begin(), profile.end());
    // The byte order mark decides the encoding: with it the values go in as UTF-8, without it they
    // are converted to GBK to match the rest of the text.
    const bool utf8 = fmt::StartsWithUtf8ByteOrderMark(text);
    const std::string ownUninstaller = details.ownUninstaller ? fmt::kUninstallOwnUninstallerValue : "";
    // The pairs hold pointers to strings, so ownUninstaller has to be a named variable that
    // outlives the loop.
    const std::pair<const char*, const std::string*> values[] = {
        {fmt::kUninstallDisplayNameKey, &details.name},
        {fmt::kUninstallDisplayVersionKey, &details.versionText},
        {fmt::kUninstallPublisherKey, &details.publisher},
        {fmt::kUninstallQuietSwitchKey, &details.quietSwitch},
        {fmt::kUninstallOwnUninstallerKey, &ownUninstaller},
    };
    for (const auto& [key, value] : values) {
        // An optional value that was not given writes nothing, so whatever the profile already has
        // under that key stays.
        if (value->empty()) continue;
        const std::optional<std::string> stored = utf8 ? *value : GbkFromUtf8(*value);
        if (!stored)
            return "'" + *value + "' (" + key + ") has characters a GBK profile cannot hold; give a UTF-8 profile " +
                   "that starts with a byte order mark";
        // Each round starts from the text the last one produced, so the values add up.
        text = fmt::WriteProfileValue(text, fmt::kUninstallSection, key, *stored);
    }
    profile.assign(text.begin(), text.end());
    return {};
}

}  // namespace norixpack
