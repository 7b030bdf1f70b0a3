#pragma once

#include "platform/runtime/exception.h"

namespace lookup {

// An error of the registry lookup; the message is the text the user sees, such as
// "Wystapił błąd: " followed by the transport's message.
class EGUSError : public platform::Exception
{
public:
    using Exception::Exception;
};

} // namespace lookup
