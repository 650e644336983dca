#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <QJsonArray>
#include <QMap>
#include <QSet>
#include <optional>

// Session list loading, rename, speakers, removal and sharing.
namespace TovrinNativeCaptureAPI {

// ---- Session list -----------------------------------------------------------------------------

// The signed-in user's sessions, newest first: "/api/cloud-rows", else the database tables.
QCoro::Task<QList<NativeSessionRecord>> loadSessions(QString accessToken);
// One session by id, straight from the sessions table.
QCoro::Task<std::optional<NativeSessionRecord>> loadSession(QString id, QString accessToken);

// Building blocks of the list (visible for tests).
QList<NativeSessionRecord> sessionRecords(const QJsonObject &rowsByTable, const QJsonValue &snapshot);
QSet<QString> deletedSessionIds(const QJsonObject &rowsByTable, const QJsonObject &snapshotData);
QJsonArray snapshotList(const QJsonValue &value);
bool legacySessionLosesContent(const NativeSessionRecord &legacy, const NativeSessionRecord &canonical);

struct MergedSessionRecord
{
    NativeSessionRecord record;
    bool isCanonical = false;
};
MergedSessionRecord preferredSessionRecord(const MergedSessionRecord &kept, const MergedSessionRecord &further);

// ---- Rename, speakers, removal ----------------------------------------------------------------

QCoro::Task<NativeSessionRecord> renameSession(QString id, QString title, QString accessToken);
QCoro::Task<QMap<QString, QString>> saveSpeakerNames(NativeSessionRecord record, QMap<QString, QString> names,
                                                     QString accessToken);
QCoro::Task<> deleteSession(QString id, QString accessToken);
QCoro::Task<> removeSharedSession(NativeSessionRecord record, QString accessToken);

// ---- Sharing ----------------------------------------------------------------------------------

// What an invitation link carries, as the link opener parsed it.
struct InviteLink
{
    enum class Kind { project, session };
    Kind kind = Kind::session;
    QString itemId;
    QString ownerUserId; // the project owner's user id; may be empty
    QString invite;      // the invitation code; empty when the link carries none
};

// Shares a session with one address; the sentence to show.
QCoro::Task<QString> shareSession(NativeSessionRecord record, QString email, QString accessToken);
QCoro::Task<QStringList> sessionShareRecipients(NativeSessionRecord record, QString accessToken);
QCoro::Task<> stopSharingSession(NativeSessionRecord record, QString email, QString accessToken);
// The address an invitation was sent to; the empty text when unknown. Never fails.
QCoro::Task<QString> invitedEmail(InviteLink link, QString accessToken);

} // namespace TovrinNativeCaptureAPI
