#include "setup/ui/branded_text.h"

#include "setup/common/message_catalogue.h"
#include "setup/common/program_state.h"
#include "setup/framework/text_utils.h"

std::string BrandedMessage(int number) {
    return framework::ReplaceAllIgnoreCase(GetMessageText(Messages, number), "NORIX", BrandName);
}
