#include "setup/install/expand_dir_archive.h"

#include <windows.h>

#include "formats/archive_name.h"
#include "formats/archive_record.h"
#include "setup/common/program_state.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/handles.h"
#include "setup/framework/ini_file.h"
#include "setup/framework/text_utils.h"
#include "setup/install/compress.h"
#include "setup/install/worker_brand.h"
#include "setup/install/worker_folder_walk.h"
#include "setup/install/worker_stop.h"

namespace {

const std::size_t kDirExtensionLength = sizeof norix::formats::kDirArchiveExtension - 1;
const char kProfileName[] = "default.inf";
const char kDirExtensionUpper[] = ".DIR";

bool IsEmptyFile(const std::string& path, bool& empty) {
    framework::FileHandle member(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!member) return false;
    empty = ::GetFileSize(member.Get(), nullptr) == 0;
    return true;
}

// The product's profiles name the executable that the product starts; after
// a brand rename they must name the brand's one.
void PointProfileAtBrand(const std::string& profilePath) {
    try {
        framework::IniFile profile(profilePath);
        profile.WriteString("brimset", "main", BrandName + ".exe");
    } catch (...) {
        // A profile that cannot be written keeps its old value; the product
        // still runs, so the installation goes on.
    }
}

// Handles one entry of an expanded folder; false ends the expansion with failure.
bool HandleExpandedEntry(const std::string& folder, const std::string& name, ProgressView& view) {
    const std::string path = folder + name;
    if (!framework::FileExists(path)) return true;
    view.SetFileText(path);

    const BrandRename rename = RenameBrandFile(folder, name);
    if (rename == BrandRename::Failed) return false;
    if (rename == BrandRename::NotBrandFile && framework::LowerCase(name) == kProfileName) {
        PointProfileAtBrand(path);
    }
    // A renamed file keeps the extension of its old name here, ".EXE" or
    // ".SHA", so it is never taken for a directory archive.
    if (framework::UpperCase(framework::ExtractFileExt(path)) == kDirExtensionUpper) {
        if (!ExpandDirArchive(path, view)) return false;
        framework::DeleteFileAt(path);
    }
    return true;
}

}  // namespace

bool ExpandDirArchive(const std::string& memberPath, ProgressView& view) {
    if (WorkerStopRequested() || memberPath.size() <= kDirExtensionLength) return false;
    // The folder is named after the member: a member called "...dir" would
    // expand into "..", outside the folder it was unpacked into.
    const std::string memberName = memberPath.substr(memberPath.find_last_of('\\') + 1);
    if (!norix::formats::IsSafeDirArchiveName(memberName)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const std::string folder = memberPath.substr(0, memberPath.size() - kDirExtensionLength) + "\\";

    if (!framework::DirectoryExists(folder) && !framework::CreateDir(folder)) return false;
    bool empty = false;
    if (!IsEmptyFile(memberPath, empty)) return false;
    if (empty) return true;

    if (TheCompressor == nullptr || !TheCompressor->ExtractArchive(memberPath, folder, WorkerStop::Honoured)) {
        return false;
    }

    bool failed = false;
    const WalkResult walk = WalkFolder(folder, [&](const std::string& name) {
        if (WorkerStopRequested() || !HandleExpandedEntry(folder, name, view)) {
            failed = true;
            return false;
        }
        return true;
    });
    return walk == WalkResult::Completed && !failed;
}
