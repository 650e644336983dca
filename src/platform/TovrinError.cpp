/*
 * Keeps the UTF-8 bytes as a member, so what() can return a pointer into them.
 */
#include "TovrinError.h"

TovrinError::TovrinError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}
