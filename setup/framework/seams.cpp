#include "setup/framework/seams.h"

namespace framework {

MessageBoxFunction ShowMessageBox = &::MessageBoxA;
SystemLocaleFunction SystemDefaultLocale = &::GetSystemDefaultLCID;

}  // namespace framework
