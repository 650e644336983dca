#include "backend/models/CompactText.h"

namespace {

bool hasSurrogate(QStringView text)
{
    char16_t any = 0;
    for (const QChar c : text)
        any |= char16_t((c.unicode() & 0xF800) == 0xD800);
    return any != 0;
}

} // namespace

CompactText::CompactText(const QString &text)
{
    if (text.isEmpty())
        return;
    // A lone surrogate has no UTF-8 form: such a text stays as it came. Most texts hold no
    // surrogate at all, which one pass without branches tells (Qt's own check walks every code
    // point, a fifth of a transcript's decoding).
    QByteArray utf8 = (!hasSurrogate(text) || text.isValidUtf16()) ? text.toUtf8() : QByteArray();
    if (utf8.isEmpty() || utf8.size() >= text.size() * qsizetype(sizeof(QChar))) {
        m_utf16 = text;
        return;
    }
    utf8.squeeze(); // the encoder leaves room for three bytes a character
    m_utf8 = std::move(utf8);
}

bool CompactText::isSharedWith(const CompactText &other) const
{
    if (m_utf8.isNull() != other.m_utf8.isNull())
        return false;
    if (m_utf8.isNull())
        return m_utf16.constData() == other.m_utf16.constData() && m_utf16.size() == other.m_utf16.size();
    return m_utf8.constData() == other.m_utf8.constData() && m_utf8.size() == other.m_utf8.size();
}

bool CompactText::isBlank() const
{
    if (m_utf8.isNull())
        return QStringView(m_utf16).trimmed().isEmpty();
    for (const char c : m_utf8) {
        if (uchar(c) >= 0x80) // white space beyond ASCII (a no-break space) is read as a text
            return QStringView(QString::fromUtf8(m_utf8)).trimmed().isEmpty();
        if (!QChar::isSpace(uchar(c)))
            return false;
    }
    return true;
}
