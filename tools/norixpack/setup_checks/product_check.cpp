/*
 * Walks a product archive, whose folders are archives nested inside it, and lists what would be
 * installed. The list is in walking order: a folder's entry comes first, followed by everything
 * below it, and the folder sums depend on that. CheckProductArchive applies the profile's renames,
 * then looks for the main program and the updater. CheckProductRecords walks without a profile and
 * returns only problems and totals.
 */
#include "tools/norixpack/setup_checks/product_check.h"

#include <algorithm>

#include "formats/installed_name.h"
#include "tools/norixpack/setup_checks/archive_members.h"

namespace norixpack {
namespace {

using Bytes = std::vector<unsigned char>;
namespace fmt = norix::formats;

constexpr char kUpdaterFolder[] = "update";
constexpr char kUpdaterName[] = "selfhood.exe";

void WalkProduct(const Bytes& compressed, const std::string& prefix, int depth, const ProfileFacts& profile,
                 std::vector<InstalledEntry>& tree, Problems& problems) {
    const std::string where = "product archive" + (prefix.empty() ? std::string() : " " + prefix);
    std::vector<ArchiveMember> members;
    const std::string unreadable = ReadArchiveMembers(compressed, where, members);
    if (!unreadable.empty()) {
        problems.push_back(unreadable);
        // An archive that cannot be read to its end adds none of its members. If it was nested,
        // its folder entry stays and the walk goes on with the next member.
        return;
    }
    CheckFolderNames(members, "product archive: " + prefix, problems);
    for (const ArchiveMember& member : members) {
        bool isFolder = false;
        const std::string name = InstalledName(member.header, isFolder);
        InstalledEntry entry;
        entry.isFolder = isFolder;
        entry.depth = depth;
        if (!isFolder) {
            // The rename goes by the bare name, so it applies at any depth; folder names are kept.
            entry.path = prefix + BrandRenamed(name, profile);
            entry.size = member.data.size();
            tree.push_back(entry);
            continue;
        }
        entry.path = prefix + name + "\\";
        entry.archiveSize = member.data.size();
        // Kept as an index because the recursive call appends to the vector, which may move its
        // entries.
        const std::size_t at = tree.size();
        tree.push_back(entry);
        // An empty member makes an empty folder.
        if (!member.data.empty()) WalkProduct(member.data, entry.path, depth + 1, profile, tree, problems);
        // Entries after this one are all below this folder. Only files are added, as a subfolder's
        // size already includes its own: a 10-byte file beside a subfolder with a 5-byte file
        // gives 15 bytes, 2 files.
        for (std::size_t i = at + 1; i < tree.size(); ++i)
            if (!tree[i].isFolder) {
                tree[at].size += tree[i].size;
                ++tree[at].files;
            }
    }
}

bool HasEntry(const std::vector<InstalledEntry>& tree, const std::string& path) {
    const std::string key = fmt::NameCaseKey(path);
    return std::any_of(tree.begin(), tree.end(),
                       [&](const InstalledEntry& e) { return !e.isFolder && fmt::NameCaseKey(e.path) == key; });
}

}  // namespace

ProductTotals TotalsOf(const std::vector<InstalledEntry>& tree) {
    ProductTotals totals;
    for (const InstalledEntry& entry : tree) {
        if (entry.isFolder) {
            ++totals.folders;
            // Folder sizes repeat their files' bytes, so only the stored size of the nested
            // archive is added here.
            totals.directoryArchiveBytes += entry.archiveSize;
        } else {
            ++totals.files;
            totals.bytes += entry.size;
        }
    }
    return totals;
}

Problems CheckProductArchive(const Bytes& compressed, const ProfileFacts& profile, std::vector<InstalledEntry>& tree) {
    Problems problems;
    tree.clear();
    WalkProduct(compressed, "", 0, profile, tree, problems);
    // After a failed read the list may lack entries, and the searches below could report files
    // that were merely not read.
    if (!problems.empty()) return problems;
    // The walk has already renamed NORIX.exe, so one search covers both names. Without a folder in
    // the path, only a top-level file matches.
    if (!profile.mainExeName.empty() && !HasEntry(tree, profile.mainExeName))
        problems.push_back("product archive: no " + profile.main + " (nor NORIX.exe to rename) at the top, where the setup starts and links the brand's executable");
    if (!HasEntry(tree, std::string(kUpdaterFolder) + "\\" + kUpdaterName))
        problems.push_back(std::string("product archive: no ") + kUpdaterFolder + "\\" + kUpdaterName +
                           ", the updater the setup copies into the Windows folder");
    return problems;
}

Problems CheckProductRecords(const Bytes& compressed, ProductTotals& totals) {
    Problems problems;
    std::vector<InstalledEntry> tree;
    WalkProduct(compressed, "", 0, ProfileFacts{}, tree, problems);
    // Totals are taken even after problems and then cover only the entries that were listed.
    totals = TotalsOf(tree);
    return problems;
}

}  // namespace norixpack
