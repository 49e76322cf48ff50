// The setup's version: for its version resource (NORIXInstall.rc) and its log.
#pragma once

#include "norix_version.h"

#define NORIX_SETUP_VERSION NORIX_VERSION_NUMBERS
#define NORIX_SETUP_VERSION_TEXT NORIX_VERSION_TEXT4
