// One copy of the setup at a time: every copy unpacks into the one fixed
// workspace, and a second copy would overwrite and then delete what the first
// is using.
#pragma once

#include "setup/framework/handles.h"

namespace norix::setup {

// The name of the mutex that the running copy holds, in the global namespace
// of kernel objects: the workspace C:\~PhoneSetupTemp\ is one folder for the whole
// machine, shared by every logon session (fast user switching, remote
// desktop), so a copy in another session collides with it just the same.
extern const wchar_t kSingleCopyMutexName[];

// Holds the mutex from construction until destruction when no other copy
// holds it. Taken before the workspace is touched and released after the
// install session has ended.
class SingleCopy {
public:
    SingleCopy();

    // False when another copy of the setup, of this or another user, holds
    // the mutex. A mutex that cannot be made for any other reason does not
    // stop the setup: it could only lose the guard, never a user's install.
    bool IsOnlyCopy() const { return onlyCopy_; }

private:
    framework::KernelHandle mutex_;
    bool onlyCopy_ = true;
};

}  // namespace norix::setup
