#include "setup/install/worker_texts.h"

#include "setup/common/message_catalogue.h"
#include "setup/framework/text_utils.h"

std::string CopyFailureText(const std::string& code) {
    return framework::ReplaceAllIgnoreCase(GetMessageText(Messages, MessageId::CopyFailed), "001", code);
}

std::string CopyFailureText(unsigned long systemError) { return CopyFailureText(std::to_string(systemError)); }
