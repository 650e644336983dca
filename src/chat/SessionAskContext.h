#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/SessionRowData.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct AskChatMessage;

// The request body of one question about one session, and the session's display title.
namespace SessionAskContext {

// `now` stands in for the dates of a row without a record.
QJsonObject payload(const QString &question, const SessionRowData &session, const QList<AskChatMessage> &history,
                    const QDateTime &now);
// The record's title, else the row's; a row without a record and without a title is "Session".
QString title(const SessionRowData &session);

// Consecutive excerpts of 1400 user-perceived characters of the trimmed transcript, at most 8.
QJsonArray transcriptChunks(const std::optional<NativeSessionRecord> &record);
QJsonObject meetingMemory(const std::optional<NativeSessionRecord> &record);
QJsonObject insights(const std::optional<NativeSessionRecord> &record);

} // namespace SessionAskContext
