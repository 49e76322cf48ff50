// Catalogue texts that name the product: the catalogue writes the brand as
// "NORIX", and the setup shows the brand of its profile instead.
#pragma once

#include <string>

#include "setup/common/message_catalogue.h"

namespace norix::setup {

// Message `id` of the Messages table with every "NORIX" (any letter case)
// replaced by the session's product.brandName.
std::wstring BrandedMessage(MessageId id);

}  // namespace norix::setup
