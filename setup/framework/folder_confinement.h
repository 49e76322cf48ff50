// The folder that an elevated program's changes must stay inside.
//
// A program that runs elevated in a folder its users may write to (an install
// folder under a drive's root, say) must not be led elsewhere by a junction or
// a symbolic link that a user put inside it: deleting, moving or replacing a
// file through `bin` turned into a junction to the Windows folder would act on
// the Windows folder. Each such step is first asked of a confinement: the path
// must lie below its root, and no folder between the root and the path's last
// component may be a reparse point. The last component itself may be one: the
// file functions act on a link itself, never on what it points at.
//
// A volume mounted into a folder by an administrator is a reparse point too,
// and one that no other user can make: it is followed.
#pragma once

#include <set>
#include <string>

namespace norix::setup::framework {

enum class Confined {
    Inside,      // below the root, and nothing on the way is a link
    Outside,     // not below the root (the root itself is not below it)
    BehindLink,  // a folder on the way is a junction, a link or another reparse point
};

class FolderConfinement {
public:
    // An empty root confines nothing: every full path is Inside.
    FolderConfinement() = default;
    // `root` is a full path to a folder that exists.
    explicit FolderConfinement(const std::wstring& root);

    const std::wstring& Root() const { return root_; }

    // Whether a step may act on `path`. A folder on the way that does not
    // exist ends the look: nothing is behind it to be followed, and the step
    // itself will find it missing. A folder found plain is not looked at again
    // by this object: one confinement serves one pass over a folder tree (an
    // install's files), a new one looks afresh (the next run's recovery).
    Confined Check(const std::wstring& path) const;

private:
    std::wstring root_;  // made whole, ending in a backslash; empty for none
    // Upper-cased folders below the root found plain.
    mutable std::set<std::wstring> plainFolders_;
};

}  // namespace norix::setup::framework
