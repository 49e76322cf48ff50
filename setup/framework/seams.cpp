/*
 * Sets both replaceable calls to the real Windows functions by default.
 */
#include "setup/framework/seams.h"

namespace norix::setup::framework {

MessageBoxFunction ShowMessageBox = &::MessageBoxW;
SystemLocaleFunction SystemDefaultLocale = &::GetSystemDefaultLCID;

}  // namespace norix::setup::framework
