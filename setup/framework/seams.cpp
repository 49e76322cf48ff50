#include "setup/framework/seams.h"

namespace norix::setup::framework {

MessageBoxFunction ShowMessageBox = &::MessageBoxA;
SystemLocaleFunction SystemDefaultLocale = &::GetSystemDefaultLCID;

}  // namespace norix::setup::framework
