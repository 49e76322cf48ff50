// Folders that only the machine's administrators and the running user may
// change, for an elevated program that works in a place where every user may
// create folders (the root of a drive): made with an access list of their
// own, and an existing one looked at as itself, never through a link.
#pragma once

#include <windows.h>

#include <string>

#include "setup/framework/handles.h"

namespace norix::setup::framework {

// A protected access list (nothing inherited from the parent) that gives full
// control to Administrators, SYSTEM and the running user, and passes the same
// on to everything created inside. Empty when the running user is unknown.
LocalMemory PrivateFolderDescriptor();

// Creates one folder with that access list; false when anything is already at
// the path or the folder cannot be made.
bool CreatePrivateFolder(const std::wstring& path);

// A volume mounted into a folder, as only an administrator can make one: a
// mount point whose target is a volume ("\\??\\Volume{...}") and whose owner
// is Administrators or SYSTEM. A junction, which any user may make, is none.
bool IsAdministratorsVolumeMount(const std::wstring& folder);

// The entry at a path, opened as itself: a link or junction is not followed.
// It is held without delete sharing for the object's lifetime, so that on
// Windows it cannot be renamed or swapped for a link while it is looked at.
class FolderEntry {
public:
    // Look only, or look and possibly remove. The right to remove is asked for
    // only when needed: while it is held, Wine lets nobody list the folder.
    enum class Access { Look, LookAndRemove };

    // `path` may end with a backslash.
    explicit FolderEntry(const std::wstring& path, Access access = Access::Look);

    // Something is there: a file, a folder, a link, or an entry that cannot be opened.
    bool Exists() const { return exists_; }

    // A folder and not a reparse point (a junction, a symbolic link or any other).
    bool IsPlainFolder() const;

    // Owned by Administrators, SYSTEM or the running user, and its access list
    // lets nobody else write to it or to what is created inside.
    bool IsPrivate() const;

    // Deletes the entry through the held handle if it is an empty plain
    // folder and was opened with Access::LookAndRemove; true when it is gone.
    bool RemoveIfEmpty();

private:
    std::wstring path_;  // without a trailing backslash
    FileHandle handle_;
    bool exists_ = false;
    bool mayRemove_ = false;
};

}  // namespace norix::setup::framework
