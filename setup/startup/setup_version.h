// The setup's version: for its version resource (NORIXInstall.rc) and its log.
#pragma once

#define NORIX_SETUP_VERSION 1, 0, 0, 0
#define NORIX_SETUP_VERSION_TEXT "1.0.0.0"
