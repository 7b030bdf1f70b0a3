/*
 * Stores each message twice; message_ is initialised first because utf8_ converts that member, not
 * the moved-from parameter.
 */
#include "platform/runtime/exception.h"

namespace platform {

Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString())
{ }

EInvalidPointer::EInvalidPointer() : Exception(QStringLiteral("Invalid pointer operation"))
{ }

} // namespace platform
