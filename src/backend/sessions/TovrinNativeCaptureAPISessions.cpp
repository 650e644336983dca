/*
 * Talks to the session endpoints and turns their rows into NativeSessionRecord values. Loading the
 * list has two roads: the cloud rows endpoint, decoded on a worker thread, and, when that fails,
 * the Supabase tables read directly. Both end in sessionRecords, which joins insights to their
 * sessions, adds the sessions of the older snapshot, settles duplicates by id and sorts the newest
 * first. The remaining calls each make one request; those that check their input throw
 * NativeCaptureError before anything is sent, and replies are tested for type before their values
 * are used.
 */
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/api/TovrinNativeCaptureAPISupabase.h"

#include <QFutureWatcher>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorosignal.h>
#include <QRegularExpression>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace TovrinNativeCaptureAPI {

namespace {

const QString sessionsFallback = u"Sessions could not load."_s;

// A missing key and a value of another type both give an empty array, so callers can loop over the
// result without a check.
QJsonArray arrayAt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isArray() ? value.toArray() : QJsonArray();
}

// Ids of a deleted-id value: an object's keys, an array's items, or a JSON text of either.
void addIds(QSet<QString> &ids, const QJsonValue &value)
{
    // For an object only the keys count, not their values: {"a":true,"b":false} adds both a and b.
    if (value.isObject()) {
        for (const QString &key : value.toObject().keys())
            ids.insert(key);
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            ids.insert(string(item));
    } else if (value.isString()) {
        QJsonParseError error;
        // A text such as "[\"a\",\"b\"]" is parsed and handled as the array it holds, while a bare
        // id such as "abc" is not JSON and adds nothing. The recursion goes one step at most,
        // since a parsed document is passed on only as an object or an array.
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            return;
        if (doc.isObject())
            addIds(ids, doc.object());
        else if (doc.isArray())
            addIds(ids, doc.array());
    }
}

// Letters, digits and "-_" stay; an id goes into a query as one value.
QString encodeIdValue(const QString &id)
{
    QString result;
    // Walks whole code points rather than UTF-16 units, so a character stored as a surrogate pair
    // is encoded in one piece. "a&b=c" becomes "a%26b%3Dc" and cannot start a further query
    // parameter.
    for (const char32_t scalar : id.toUcs4()) {
        const QString piece = QString::fromUcs4(&scalar, 1);
        if (QChar::isLetterOrNumber(scalar) || scalar == U'-' || scalar == U'_')
            result += piece;
        else
            result += QString::fromLatin1(QUrl::toPercentEncoding(piece));
    }
    return result;
}

// The reply of the cloud rows endpoint, read but not parsed.
QCoro::Task<URLResponse> loadCloudRows(QString accessToken)
{
    const QUrl url = endpointURL(u"/api/cloud-rows"_s);
    // A relative URL has no host to send to, so it is refused here together with an invalid one,
    // before the token is put into a header.
    if (!url.isValid() || url.isRelative())
        throw NativeCaptureError::invalidBackendURL();
    URLRequest request;
    request.url = url;
    request.timeoutMs = 45'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    co_return co_await send(std::move(request));
}

// The sessions of a cloud rows reply, parsed and decoded on a worker thread: a long list's JSON
// (tens of megabytes with transcripts) never holds up the main thread. What it throws is thrown
// here.
QCoro::Task<QList<NativeSessionRecord>> decodeCloudRows(URLResponse response)
{
    using Result = std::pair<QList<NativeSessionRecord>, std::exception_ptr>;
    // The worker returns the exception as a value in the pair. QtConcurrent would hand over one
    // that does not derive from QException as QUnhandledException, and the caller would lose the
    // original type.
    QFuture<Result> decoding = QtConcurrent::run([response = std::move(response)]() -> Result {
        try {
            const QJsonObject payload = readReplyObject(response, sessionsFallback);
            const QJsonValue rows = payload.value(QLatin1String("rowsByTable"));
            return {sessionRecords(rows.isObject() ? rows.toObject() : QJsonObject(),
                                   payload.value(QLatin1String("snapshot"))),
                    nullptr};
        } catch (...) {
            return {{}, std::current_exception()};
        }
    });
    QFutureWatcher<Result> watcher;
    // A watcher given a future that has already finished still reports it through the event loop,
    // so the await on the next line does not miss a quick decode. The watcher lives in this frame
    // and the awaiting thread needs a running event loop.
    watcher.setFuture(decoding);
    co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    Result result = decoding.result();
    // Rethrown on the awaiting side, so loadSessions can catch it and take its second road.
    if (result.second)
        std::rethrow_exception(result.second);
    co_return std::move(result.first);
}

QCoro::Task<QJsonObject> loadSupabaseRows(QString accessToken)
{
    if (!supabaseBaseURL() || supabaseAnonKey().isEmpty())
        throw NativeCaptureError::invalidBackendURL();
    // This await stands outside the try below: without session rows there is nothing to show, so
    // its failure ends the call, while a failure of the insights leaves that array empty.
    const QJsonArray sessions =
        co_await supabaseRows(u"/rest/v1/tovrin_sessions?select=*&order=updated_at.desc"_s, accessToken);
    QJsonArray insights;
    try {
        insights = co_await supabaseRows(u"/rest/v1/tovrin_insights?select=*&order=updated_at.desc"_s,
                                         accessToken);
    } catch (...) {
        // Sessions without their indexed insights are still worth showing.
    }
    QJsonObject result;
    // The keys are the table names sessionRecords looks up, which lets the rows read here pass
    // through the same merge as a cloud rows reply.
    result.insert(u"tovrin_sessions"_s, sessions);
    result.insert(u"tovrin_insights"_s, insights);
    co_return result;
}

bool hasInsightItems(const NativeSessionRecord &record)
{
    // Asks only whether something is there, not how much: a single action counts the same as a
    // full summary with decisions.
    return !record.summary.isEmpty() || !record.actions.isEmpty() || !record.decisions.isEmpty()
        || !record.unresolvedQuestions.isEmpty();
}

} // namespace

QJsonArray snapshotList(const QJsonValue &value)
{
    if (value.isArray())
        return value.toArray();
    // The list may also arrive as a JSON text; a text that does not parse, or that holds something
    // other than an array, gives an empty list like any other type.
    if (value.isString()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isArray())
            return doc.array();
    }
    return {};
}

// Gathers the ids from two fields of the settings data and one field of the snapshot. Only the
// first settings row is looked at, and a source that is missing or of another type adds nothing.
QSet<QString> deletedSessionIds(const QJsonObject &rowsByTable, const QJsonObject &snapshotData)
{
    QSet<QString> ids;
    const QJsonArray settings = arrayAt(rowsByTable, u"tovrin_user_settings"_s);
    if (!settings.isEmpty() && settings.first().isObject()) {
        const QJsonValue data = settings.first().toObject().value(QLatin1String("data"));
        if (data.isObject()) {
            addIds(ids, data.toObject().value(QLatin1String("deletedSessionIds")));
            addIds(ids, data.toObject().value(QLatin1String("serverDeletedSessionIds")));
        }
    }
    addIds(ids, snapshotData.value(QLatin1String("meeting-tovrin-deleted-sessions")));
    // An empty id in the set would match every snapshot item that has no id and make
    // sessionRecords drop it.
    ids.remove(QString());
    return ids;
}

// Tells whether replacing the canonical record by the legacy one would throw something away.
// Insights, study material and the audio path are compared by presence, transcript and chat by
// size. With a canonical transcript of 1200 characters and a legacy one of 1199 the answer is
// true; a legacy record with fewer actions, but at least one, does not count as a loss.
bool legacySessionLosesContent(const NativeSessionRecord &legacy, const NativeSessionRecord &canonical)
{
    if (hasInsightItems(canonical) && !hasInsightItems(legacy))
        return true;
    if (nativeGraphemeCount(legacy.transcript) < nativeGraphemeCount(canonical.transcript))
        return true;
    if (canonical.studyMaterialData && !legacy.studyMaterialData)
        return true;
    if (!canonical.audioCloudPath.isEmpty() && legacy.audioCloudPath.isEmpty())
        return true;
    if (!canonical.chat.isEmpty() && legacy.chat.size() < canonical.chat.size())
        return true;
    return false;
}

// Chooses between two records with the same id. Of two from the same source the later date wins
// and a tie keeps the one already held. Across sources the canonical one wins unless the legacy
// one is strictly newer and loses no content: legacy at 2000 against canonical at 1000 wins only
// if legacySessionLosesContent says false, and at equal dates canonical stays.
MergedSessionRecord preferredSessionRecord(const MergedSessionRecord &kept, const MergedSessionRecord &further)
{
    if (kept.isCanonical != further.isCanonical) {
        const MergedSessionRecord &canonical = kept.isCanonical ? kept : further;
        const MergedSessionRecord &legacy = kept.isCanonical ? further : kept;
        // One side being a lecture is enough to settle it for the canonical record, whatever the
        // dates say.
        if (canonical.record.isLecture() || legacy.record.isLecture())
            return canonical;
        if (legacy.record.sortDateMs() > canonical.record.sortDateMs()
            && !legacySessionLosesContent(legacy.record, canonical.record))
            return legacy;
        return canonical;
    }
    return further.record.sortDateMs() > kept.record.sortDateMs() ? further : kept;
}

QList<NativeSessionRecord> sessionRecords(const QJsonObject &rowsByTable, const QJsonValue &snapshot)
{
    const QJsonArray sessionRows = arrayAt(rowsByTable, u"tovrin_sessions"_s);
    const QJsonArray insightRows = arrayAt(rowsByTable, u"tovrin_insights"_s);

    QHash<QString, QJsonObject> insightsBySession;
    for (const QJsonValue &value : insightRows) {
        if (!value.isObject())
            continue;
        const QJsonObject row = value.toObject();
        const QJsonValue data = row.value(QLatin1String("data"));
        // The column is preferred; a row without it may still name its session inside data. A row
        // naming none is left out, since there is no session to join it to.
        QString sessionId = string(row.value(QLatin1String("session_id")));
        if (sessionId.isEmpty() && data.isObject())
            sessionId = string(data.toObject().value(QLatin1String("sessionId")));
        if (sessionId.isEmpty())
            continue;
        insightsBySession.insert(sessionId, data.isObject() ? data.toObject() : row);
    }

    QList<MergedSessionRecord> merged;
    QHash<QString, qsizetype> indexById;
    // Holds one entry per id. A duplicate is settled in place, so the positions in indexById stay
    // valid and the entry keeps the place where its id was first seen.
    auto keep = [&](MergedSessionRecord candidate) {
        // A copy, because the candidate is moved from below while its id is still needed as the
        // key.
        const QString id = candidate.record.id;
        const auto found = indexById.constFind(id);
        if (found == indexById.constEnd()) {
            indexById.insert(id, merged.size());
            merged.append(std::move(candidate));
        } else {
            merged[*found] = preferredSessionRecord(merged.at(*found), candidate);
        }
    };

    for (const QJsonValue &value : sessionRows) {
        if (!value.isObject())
            continue;
        const QJsonObject row = value.toObject();
        const QJsonValue data = row.value(QLatin1String("data"));
        // A row either wraps the session in data or is the session itself. The lines below fill
        // gaps from the row's columns and leave a non-empty value in the session as it is.
        QJsonObject session = data.isObject() ? data.toObject() : row;
        QString id = string(session.value(QLatin1String("id")));
        if (id.isEmpty())
            id = string(row.value(QLatin1String("id")));
        // Insights that travel inside the session win; those of the insights table only stand in
        // when it has no insights object.
        if (!session.value(QLatin1String("insights")).isObject() && insightsBySession.contains(id))
            session.insert(u"insights"_s, insightsBySession.value(id));
        if (string(session.value(QLatin1String("id"))).isEmpty())
            session.insert(u"id"_s, id);
        if (string(session.value(QLatin1String("ownerUserId"))).isEmpty())
            session.insert(u"ownerUserId"_s, string(row.value(QLatin1String("user_id"))));
        if (string(session.value(QLatin1String("type"))).isEmpty())
            session.insert(u"type"_s, string(row.value(QLatin1String("session_type"))));
        if (string(session.value(QLatin1String("title"))).isEmpty())
            session.insert(u"title"_s, string(row.value(QLatin1String("title"))));
        keep({NativeSessionRecord::fromBackendSession(session, string(row.value(QLatin1String("id"))),
                                                      string(row.value(QLatin1String("title"))),
                                                      string(row.value(QLatin1String("created_at"))),
                                                      string(row.value(QLatin1String("updated_at")))),
              true});
    }

    // A snapshot that is undefined, as on the Supabase road, becomes an empty object, so the steps
    // below find no deleted ids in it and no sessions.
    const QJsonObject snapshotData = snapshot.isObject() && snapshot.toObject().value(QLatin1String("data")).isObject()
        ? snapshot.toObject().value(QLatin1String("data")).toObject()
        : QJsonObject();
    const QSet<QString> deleted = deletedSessionIds(rowsByTable, snapshotData);
    for (const QJsonValue &value : snapshotList(snapshotData.value(QLatin1String("meeting-tovrin-sessions")))) {
        if (!value.isObject())
            continue;
        const QJsonObject item = value.toObject();
        const QString id = string(item.value(QLatin1String("id")));
        // The deleted ids are tested for snapshot items only; the table rows have been added by
        // now and do not pass this check.
        if (deleted.contains(id))
            continue;
        keep({NativeSessionRecord::fromBackendSession(item, id, string(item.value(QLatin1String("title"))),
                                                      string(item.value(QLatin1String("createdAt"))),
                                                      string(item.value(QLatin1String("updatedAt")))),
              false});
    }

    QList<NativeSessionRecord> records;
    records.reserve(merged.size());
    // The records are moved out, so merged and the positions that point into it must not be used
    // after this loop.
    for (MergedSessionRecord &entry : merged)
        records.append(std::move(entry.record));
    // Stable, so sessions with the same list date stay in the order they were merged, table rows
    // ahead of those found only in the snapshot. The list goes by listDateMs, whereas duplicates
    // were settled by sortDateMs.
    std::stable_sort(records.begin(), records.end(), [](const NativeSessionRecord &a, const NativeSessionRecord &b) {
        return a.listDateMs() > b.listDateMs();
    });
    return records;
}

QCoro::Task<QList<NativeSessionRecord>> loadSessions(QString accessToken)
{
    // Without a token neither road is tried, and the caller sees an empty list rather than a
    // failure.
    if (accessToken.trimmed().isEmpty())
        co_return QList<NativeSessionRecord>();
    // C++ allows no co_await inside a catch block, so the first failure is kept here and the
    // second road starts after the handler has ended.
    std::exception_ptr first;
    try {
        // Each step into a named value: no temporary lives across a co_await.
        URLResponse response = co_await loadCloudRows(accessToken);
        QList<NativeSessionRecord> records = co_await decodeCloudRows(std::move(response));
        co_return records;
    } catch (...) {
        first = std::current_exception();
    }
    try {
        const QJsonObject rows = co_await loadSupabaseRows(accessToken);
        // Only table rows are at hand on this road, so the result lacks sessions that exist solely
        // in the snapshot.
        co_return sessionRecords(rows, QJsonValue(QJsonValue::Undefined));
    } catch (...) {
        // The tables were only the second road: the first road's failure is the one to report.
    }
    std::rethrow_exception(first);
}

QCoro::Task<std::optional<NativeSessionRecord>> loadSession(QString id, QString accessToken)
{
    if (!supabaseBaseURL() || supabaseAnonKey().isEmpty())
        throw NativeCaptureError::invalidBackendURL();
    const QString encoded = encodeIdValue(id);
    // An empty id would turn the filter into "id=eq." with no value, so the answer is "not found"
    // without a request. The configuration check above still throws first.
    if (encoded.isEmpty())
        co_return std::nullopt;
    const QJsonArray rows = co_await supabaseRows(
        u"/rest/v1/tovrin_sessions?id=eq."_s + encoded + u"&select=*&limit=1"_s, accessToken);
    QJsonObject rowsByTable;
    rowsByTable.insert(u"tovrin_sessions"_s, rows);
    // With one table and no snapshot the shared merge merely decodes the row; insights appear only
    // if the row carries them itself.
    const QList<NativeSessionRecord> records = sessionRecords(rowsByTable, QJsonValue(QJsonValue::Undefined));
    for (const NativeSessionRecord &record : records) {
        // The query matches the id column, while sessionRecords prefers an id found inside data.
        // The comparison makes sure the caller gets the session it asked for or nothing.
        if (record.id == id)
            co_return record;
    }
    co_return std::nullopt;
}

// ---- Rename, speakers, removal ----------------------------------------------------------------

QCoro::Task<NativeSessionRecord> renameSession(QString id, QString title, QString accessToken)
{
    static const QRegularExpression whitespace(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmedId = id.trimmed();
    // Each run of whitespace, line breaks included, becomes one space before the ends are trimmed:
    // "  Weekly \n  sync " is sent as "Weekly sync". A title of nothing but whitespace ends up
    // empty and is refused below.
    const QString cleaned = QString(title).replace(whitespace, u" "_s).trimmed();
    if (trimmedId.isEmpty())
        throw NativeCaptureError::server(u"Session id is missing."_s);
    if (cleaned.isEmpty())
        throw NativeCaptureError::server(u"Session title is required."_s);
    const QJsonObject body{{u"sessionId"_s, trimmedId}, {u"title"_s, cleaned}};
    const QJsonObject reply = co_await requestJSON(u"/api/session-rename"_s, u"POST"_s, body, accessToken, 30,
                                                   u"Session could not be renamed."_s);
    const QJsonValue sessionValue = reply.value(QLatin1String("session"));
    // A reply without a session object counts as a failure even though the request itself went
    // through, since there is no record to return.
    if (!sessionValue.isObject())
        throw NativeCaptureError::server(u"The session could not be renamed. Try again."_s);
    const QJsonObject row = sessionValue.toObject();
    const QJsonValue data = row.value(QLatin1String("data"));
    QJsonObject session = data.isObject() ? data.toObject() : row;
    // What the server returned comes first; the id and title that were sent fill in only where its
    // row has none, so the record is never left without them.
    const QString fallbackId = nativeFirstNonEmpty(nativeString(row.value(QLatin1String("id"))), trimmedId);
    const QString fallbackTitle = nativeFirstNonEmpty(nativeString(row.value(QLatin1String("title"))), cleaned);
    if (nativeString(session.value(QLatin1String("id"))).isEmpty())
        session.insert(u"id"_s, fallbackId);
    if (nativeString(session.value(QLatin1String("title"))).isEmpty())
        session.insert(u"title"_s, fallbackTitle);
    co_return NativeSessionRecord::fromBackendSession(session, fallbackId, fallbackTitle,
                                                      nativeString(row.value(QLatin1String("created_at"))),
                                                      nativeString(row.value(QLatin1String("updated_at"))));
}

QCoro::Task<QMap<QString, QString>> saveSpeakerNames(NativeSessionRecord record, QMap<QString, QString> names,
                                                     QString accessToken)
{
    QJsonObject map;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(it.key(), it.value());
    const QJsonObject body{{u"sessionId"_s, record.id}, {u"speakerNames"_s, map}};
    const QJsonObject reply = co_await requestJSON(u"/api/session-speakers"_s, u"POST"_s, body, accessToken, 20,
                                                   u"Speaker names were not saved."_s);
    const QJsonValue kept = reply.value(QLatin1String("speakerNames"));
    // A reply that does not list the names is taken as agreement, and the names sent are returned
    // unchanged.
    if (!kept.isObject())
        co_return names;
    QMap<QString, QString> result;
    const QJsonObject keptObject = kept.toObject();
    for (auto it = keptObject.constBegin(); it != keptObject.constEnd(); ++it) {
        // Entries whose value is not a string are dropped, so the result can hold fewer speakers
        // than the reply.
        if (it.value().isString())
            result.insert(it.key(), it.value().toString());
    }
    co_return result;
}

QCoro::Task<> deleteSession(QString id, QString accessToken)
{
    const QString trimmedId = id.trimmed();
    // Stops a blank id before a DELETE goes out with it; the trimmed form is what gets sent.
    if (trimmedId.isEmpty())
        throw NativeCaptureError::server(u"Session id is missing."_s);
    const QJsonObject body{{u"sessionId"_s, trimmedId}};
    co_await requestJSON(u"/api/session"_s, u"DELETE"_s, body, accessToken, 30,
                         u"Session could not be deleted."_s);
}

QCoro::Task<> removeSharedSession(NativeSessionRecord record, QString accessToken)
{
    const QString id = record.id.trimmed();
    const QString owner = record.ownerUserId.trimmed();
    // The owner's id is needed to tell whose session is meant, so a record without one is answered
    // as not shared.
    if (id.isEmpty() || owner.isEmpty())
        throw NativeCaptureError::server(u"This session is not shared with you."_s);
    // The same path and method also serve stopSharingSession. The body makes the difference:
    // ownerUserId here, where the recipient leaves, and email there, where one recipient is taken
    // off.
    const QJsonObject body{{u"sessionId"_s, id}, {u"ownerUserId"_s, owner}};
    co_await requestJSON(u"/api/session-share"_s, u"DELETE"_s, body, accessToken, 20, u"Could not remove this session from your list."_s);
}

// ---- Sharing ----------------------------------------------------------------------------------

QCoro::Task<QString> shareSession(NativeSessionRecord record, QString email, QString accessToken)
{
    static const QRegularExpression address(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+\\z"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString normalised = email.trimmed().toLower();
    if (record.id.trimmed().isEmpty())
        throw NativeCaptureError::server(u"Session id is missing."_s);
    if (!address.match(normalised).hasMatch())
        throw NativeCaptureError::server(u"Use a valid email address."_s);
    const QJsonObject body{
        {u"sessionId"_s, record.id}, {u"email"_s, normalised}, {u"session"_s, record.sharePayload()}};
    const QJsonObject reply = co_await requestJSON(u"/api/session-share"_s, u"POST"_s, body, accessToken, 30,
                                                   u"Session could not be shared."_s);
    const QJsonValue notice = reply.value(QLatin1String("notice"));
    // The server's own sentence is shown when it has one; a blank or missing notice falls back to
    // the sentence built below.
    if (notice.isString() && !notice.toString().trimmed().isEmpty())
        co_return notice.toString().trimmed();
    co_return u"Shared with "_s + normalised + QLatin1Char('.');
}

QCoro::Task<QStringList> sessionShareRecipients(NativeSessionRecord record, QString accessToken)
{
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(record.id));
    const QJsonObject reply = co_await requestJSON(u"/api/session-share?sessionId="_s + encoded,
                                                   u"GET"_s, {}, accessToken, 20,
                                                   u"Could not load who this is shared with."_s);
    QStringList emails;
    const QJsonValue people = reply.value(QLatin1String("people"));
    if (!people.isArray())
        co_return emails;
    for (const QJsonValue &person : people.toArray()) {
        if (!person.isObject())
            co_return QStringList();
        const QJsonValue email = person.toObject().value(QLatin1String("email"));
        if (email.isString() && !email.toString().isEmpty())
            emails.append(email.toString());
    }
    co_return emails;
}

QCoro::Task<> stopSharingSession(NativeSessionRecord record, QString email, QString accessToken)
{
    const QJsonObject body{{u"sessionId"_s, record.id}, {u"email"_s, email}};
    co_await requestJSON(u"/api/session-share"_s, u"DELETE"_s, body, accessToken, 20, u"Could not stop sharing."_s);
}

QCoro::Task<QString> invitedEmail(InviteLink link, QString accessToken)
{
    // Without an invite value there is nothing to check, so the answer is empty and no request is
    // made.
    if (link.invite.isEmpty())
        co_return QString();
    auto item = [](const QString &key, const QString &value) {
        return key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    QStringList items;
    // A session is named by its id alone, a project by its id and its owner. Session s1 with
    // invite "t/9" gives "session=s1&invite=t%2F9"; encoding each value keeps its characters from
    // being read as separators.
    if (link.kind == InviteLink::Kind::session) {
        items << item(u"session"_s, link.itemId);
    } else {
        items << item(u"project"_s, link.itemId) << item(u"owner"_s, link.ownerUserId);
    }
    items << item(u"invite"_s, link.invite);
    try {
        const QJsonObject reply = co_await requestJSON(u"/api/invite-link-check?"_s + items.join('&'),
                                                       u"GET"_s, {}, accessToken, 20,
                                                       u"Could not check this invite."_s);
        const QJsonValue invited = reply.value(QLatin1String("invitedEmail"));
        co_return invited.isString() ? invited.toString() : QString();
    } catch (...) {
        // A failed check looks the same to the caller as a reply without an address, so an empty
        // result must be read as "unknown" and not as "nobody was invited".
        co_return QString();
    }
}

} // namespace TovrinNativeCaptureAPI
