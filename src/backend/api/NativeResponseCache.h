#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Raw JSON replies of screens kept as files by key, shown first while a fresh read runs.
// No expiry and no size limit: a file stays until its key is removed or sign-out empties the
// folder. The folder is private to the user (0700), files 0600. Nothing here fails loudly.
namespace NativeResponseCache {

// <caches>/TovrinResponses
QString directory();
// The key with every scalar that is not a letter, mark or digit replaced by "_", then ".json".
QString fileURL(const QString &key);

void write(const QByteArray &bytes, const QString &key);
std::optional<QByteArray> read(const QString &key);
void remove(const QString &key);
void removeAll();

} // namespace NativeResponseCache
