#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The saved session list's text: one compact JSON array of stored records. A long text is read
// in runs side by side; one unreadable record fails the whole list, and `error` says where.
class NativeSessionListCodec
{
public:
    static QByteArray encode(const QList<NativeSessionRecord> &records);
    static std::optional<QList<NativeSessionRecord>> decode(const QByteArray &bytes, QString *error = nullptr);
};
