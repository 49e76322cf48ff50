// The messages of PrepareWorkspace, shown before any language file exists:
// built in, Chinese for the four Chinese locales and English otherwise.
#pragma once

enum class StartupMessage { Folder, Open, Marker, Copy };

// True for the locales 2052, 3076, 1028 and 4100.
bool IsChineseLocale(unsigned long localeId);

// A box with no owner, an OK button and no icon; the locale is read anew each time.
void ShowStartupMessage(StartupMessage message);
