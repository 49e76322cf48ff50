/*
 * Fetches a catalogue text and puts the session's brand name wherever the catalogue wrote its
 * placeholder brand.
 */
#include "setup/ui/branded_text.h"

#include "setup/common/message_catalogue.h"
#include "setup/framework/text_utils.h"
#include "setup/install/install_session.h"

namespace norix::setup {

std::wstring BrandedMessage(MessageId id) {
    return framework::ReplaceAllIgnoreCase(GetMessageText(Messages, id), L"NORIX", Session().product.brandName);
}

}  // namespace norix::setup
