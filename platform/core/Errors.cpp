/*
 * Converts each message to UTF-8 at construction, so that what() only returns a pointer.
 */
#include "platform/core/Errors.h"

namespace orv {

// `m_utf8` reads `m_message`, not the moved-from parameter, so `m_message` must stay declared
// first.
Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

Exception::~Exception() = default;

EDBEngineError::EDBEngineError(QString message, int code)
    : EDatabaseError(std::move(message)), m_code(code)
{
}

void SilentAbort()
{
    throw EDatabaseError(QString());
}

} // namespace orv
