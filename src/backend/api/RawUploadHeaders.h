#pragma once

#include "backend/api/HTTPSend.h"

#include <QByteArray>
#include <QString>

// The headers of every raw upload (a file's bytes as the whole body): the file's name travels in
// "X-File-Name", percent-encoded so that the header stays ASCII whatever the script of the name,
// marked by "X-Header-Encoding: percent".
namespace RawUploadHeaders {

// ASCII letters and digits stay; every other byte of the UTF-8 name becomes "%XX".
QByteArray encodedFileName(const QString &name);
// Sets "X-Header-Encoding" and "X-File-Name" on the request.
void setFileName(HTTPRequest &request, const QString &name);

} // namespace RawUploadHeaders
