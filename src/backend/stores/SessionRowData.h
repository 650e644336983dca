#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QMetaType>
#include <QString>
#include <optional>

// One row of every list of sessions.
struct SessionRowData
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString duration MEMBER duration)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(bool isShared MEMBER isShared)
public:
    using Status = SessionRowStatus;

    QString id;
    QString title;
    QString duration;
    QString time;
    Status status = Status::Draft;
    bool isShared = false;
    std::optional<NativeSessionRecord> nativeSession;

    // The pill a row shows: "Draft", "Needs retry", "Processing"; none for the others.
    static QString statusPill(Status status);

    bool operator==(const SessionRowData &) const = default;
};

Q_DECLARE_METATYPE(SessionRowData)
