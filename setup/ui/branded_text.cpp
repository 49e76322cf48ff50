#include "setup/ui/branded_text.h"

#include "setup/common/message_catalogue.h"
#include "setup/common/program_state.h"
#include "setup/framework/text_utils.h"

namespace norix::setup {

std::wstring BrandedMessage(MessageId id) {
    return framework::ReplaceAllIgnoreCase(GetMessageText(Messages, id), L"NORIX", BrandName);
}

}  // namespace norix::setup
