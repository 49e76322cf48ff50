// Whether the product or its updater is running: the two programs the setup
// must not overwrite while they have their files open.
#pragma once

#include <string>

namespace norix::setup {

// The mutex the product's updater holds while it runs: the session's
// product.brandName + "Update20070927CreatedByKestov".
std::wstring UpdaterMutexName();

// True when a process other than the setup itself whose executable name equals
// the session's product.mainExeName (ASCII letters compared without case) is
// running. A snapshot that cannot be taken counts as no product running.
bool IsProductRunning();

// True when the updater's mutex exists. The probe mutex is closed again at
// once; any failure other than "already exists" counts as no updater running.
bool IsUpdaterRunning();

}  // namespace norix::setup
