/*
 * Writes a file name as ASCII, byte by byte, and sets it on a request beside the header that names
 * the encoding.
 */
#include "backend/api/RawUploadHeaders.h"

namespace RawUploadHeaders {

QByteArray encodedFileName(const QString &name)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = name.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        // Unsigned, so that bytes from 0x80 up index the hex table correctly: "é.md" is C3 A9 2E
        // 6D 64 and becomes "%C3%A9%2Emd".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) {
            out.append(c);
        } else {
            out.append('%');
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0x0F]);
        }
    }
    return out;
}

void setFileName(HTTPRequest &request, const QString &name)
{
    request.setHeader("X-Header-Encoding", "percent");
    request.setHeader("X-File-Name", encodedFileName(name));
}

} // namespace RawUploadHeaders
