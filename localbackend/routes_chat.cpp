// The Ask chat: POST /api/chat answers one question about a session (scope "session") or a
// project or class (scope "project") as newline-delimited JSON: a "status" line, the answer in
// "delta" pieces a little apart, then "done" with the whole answer and its sources (the
// request's own "relevantTranscriptChunks"; for a project, its transcribed meetings). The answer
// is fixed stand-in text made from the session's notes; nothing is called out. Only the
// session's owner and the people it is shared with may ask about it, and only the owner and
// members of a project or class about it.
//
// POST /__control/chat {"mode": "drop" | "error" | "empty500", "count": n} makes the next n
// answers drop the connection after the first pieces, send an "error" line, or answer 500 with
// an empty body.
#include "LocalBackend.h"
#include "RowRules.h"
#include "State.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>

namespace {

// Key of the state document that the control route writes and takeControl counts down, so both
// have to use the same name.
const QString controlDocument = QStringLiteral("_chat_control");

// Gap between two pieces in milliseconds. An unset or non-numeric variable gives 120; a number is
// held to 0 to 5000, so 9000 becomes 5000 and -1 becomes 0.
int pieceIntervalMs()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("TOVRIN_LOCALBACKEND_CHAT_INTERVAL_MS", &ok);
    return ok ? qBound(0, value, 5000) : 120;
}

// A missing key or a value that is not a string comes back as an empty string, so callers need a
// single isEmpty() test for absent, wrongly typed and blank.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

bool sharedWith(LocalBackend &b, const QString &sessionId, const QString &email)
{
    for (const QJsonObject &share : b.state().table(QStringLiteral("tovrin_session_shares"))
                                        .select({{Condition::eq(QStringLiteral("session_id"), sessionId)}})) {
        // A share the recipient has removed no longer grants access, but the loop goes on, since
        // another row for the same session may still match.
        if (share.value(QStringLiteral("removed_by_recipient")).toBool())
            continue;
        if (share.value(QStringLiteral("invited_email")).toString().trimmed().toLower() == email.toLower())
            return true;
    }
    return false;
}

bool memberOf(LocalBackend &b, const QJsonObject &project, const Request &req)
{
    return RowRules::projectRole(b, project, {req.userId, req.userEmail}) != RowRules::ProjectRole::None;
}

// The notes an answer is made from: the summary, else the preview, else the transcript's lines.
QStringList notesOf(const QJsonObject &data)
{
    // Each source is tried only while the list is still empty, so they are never mixed. A summary
    // that is not an array reads as an empty one and falls through to the preview. Five summary
    // lines give the first three.
    QStringList notes;
    for (const QJsonValue &line : data.value(QStringLiteral("summary")).toArray())
        if (!line.toString().trimmed().isEmpty())
            notes.append(line.toString().trimmed());
    if (notes.isEmpty() && !text(data, "preview").isEmpty())
        notes.append(text(data, "preview"));
    if (notes.isEmpty()) {
        for (const QString &line : data.value(QStringLiteral("transcript")).toString().split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && notes.size() < 3)
                notes.append(line.trimmed());
    }
    return notes.mid(0, 3);
}

QString answerFor(const QString &question, const QString &title, const QStringList &notes)
{
    // Both values go into one arg() call, which fills the places in a single pass; a title that
    // itself contains "%2" is therefore left as it is and not replaced by the question.
    QString answer = QStringLiteral("Here is what **%1** says about “%2”:\n\n").arg(title, question);
    if (notes.isEmpty())
        return answer + QStringLiteral("- Nothing in the notes covers it yet.");
    for (const QString &note : notes)
        answer += QStringLiteral("- ") + note + QLatin1Char('\n');
    // Trimming takes off the line break after the last bullet, so the text in "done" ends with the
    // last note.
    return answer.trimmed();
}

// Cuts the answer every 24 UTF-16 units without regard to words: 60 units give pieces of 24, 24
// and 12. Joined in order they give exactly the answer, which the "done" line repeats whole.
QStringList pieces(const QString &answer)
{
    QStringList out;
    for (qsizetype i = 0; i < answer.size(); i += 24)
        out.append(answer.mid(i, 24));
    return out;
}

QJsonArray sourcesFrom(const QJsonObject &session)
{
    QJsonArray sources;
    for (const QJsonValue &chunk : session.value(QStringLiteral("relevantTranscriptChunks")).toArray()) {
        // The limit counts the sources kept, not the chunks read, so blank chunks ahead of two
        // good ones do not use up the places.
        if (sources.size() >= 2)
            break;
        const QJsonObject c = chunk.toObject();
        if (!text(c, "text").isEmpty())
            sources.append(QJsonObject{{QStringLiteral("label"), c.value(QStringLiteral("label"))},
                                       {QStringLiteral("text"), text(c, "text").left(280)}});
    }
    return sources;
}

// A project's question is answered from its transcribed meetings: their notes, and one source
// per meeting named "<title> · meeting", as the project chat's links expect.
QJsonArray projectMeetings(LocalBackend &b, const QString &projectId, QStringList &notes)
{
    QJsonArray sources;
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_sessions"))
                                      .select({{Condition::eq(QStringLiteral("project_id"), projectId)}})) {
        const QJsonObject data = row.value(QStringLiteral("data")).toObject();
        const QString transcript = text(data, "transcript");
        // Meetings without a transcript give neither notes nor a source. The limit of three counts
        // the meetings kept, so skipped ones do not count towards it.
        if (transcript.isEmpty() || sources.size() >= 3)
            continue;
        const QString title = text(data, "title").isEmpty() ? row.value(QStringLiteral("title")).toString()
                                                            : text(data, "title");
        // The caller's list is filled up to three notes across meetings: if the first meeting
        // gives two, the second adds at most one and later ones add sources only.
        if (notes.size() < 3)
            notes += notesOf(data).mid(0, 3 - notes.size());
        sources.append(QJsonObject{{QStringLiteral("label"), title + QStringLiteral(" · meeting")},
                                   {QStringLiteral("text"), transcript.left(280)}});
    }
    return sources;
}

// The injected misbehaviour of the next answer, if any, counted down.
QString takeControl(LocalBackend &b)
{
    QJsonObject control = b.state().document(controlDocument);
    const int count = control.value(QStringLiteral("count")).toInt();
    if (count <= 0)
        return QString();
    // The lower count is stored before the answer starts, so each answer uses up one turn: a count
    // of 2 affects two answers and the third finds 0. The mode stays in the document but has no
    // effect at 0.
    control.insert(QStringLiteral("count"), count - 1);
    b.state().setDocument(controlDocument, control);
    return control.value(QStringLiteral("mode")).toString();
}

// Returns at once; the timer sends one line per tick after the status line. The timer is a child
// of the stream and the stream is the connection's context, so both end with it and a closed
// connection leaves no ticks behind.
void streamAnswer(Stream *stream, const QString &answer, const QJsonArray &sources, const QString &mode)
{
    stream->begin(200, "application/x-ndjson");
    stream->writeJsonLine(QJsonObject{{QStringLiteral("type"), QStringLiteral("status")},
                                      {QStringLiteral("text"), QStringLiteral("Reading the notes")}});
    const QStringList parts = pieces(answer);
    auto *timer = new QTimer(stream);
    timer->setInterval(pieceIntervalMs());
    QPointer<Stream> guard = stream;
    // The count of pieces sent lives on the heap because it has to outlast this function and keep
    // its value from one tick to the next.
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, stream, [guard, timer, sent, parts, answer, sources, mode] {
        if (!guard)
            return;
        // The injected modes are tested before the normal sending. With "drop" two pieces go out
        // and the third tick cuts the connection, even when the answer has just two pieces and
        // "done" would be next.
        if (mode == QLatin1String("drop") && *sent == 2) {
            timer->stop();
            guard->drop();
            return;
        }
        // One piece goes out first, so the client sees a failure in the middle of an answer. The
        // HTTP status is already sent as 200 by then, so the error can only travel as a line of
        // the stream.
        if (mode == QLatin1String("error") && *sent == 1) {
            timer->stop();
            guard->writeJsonLine(QJsonObject{{QStringLiteral("type"), QStringLiteral("error")},
                                             {QStringLiteral("message"), QStringLiteral("The assistant is busy. Try again.")}});
            guard->finish();
            return;
        }
        if (*sent < parts.size()) {
            guard->writeJsonLine(QJsonObject{{QStringLiteral("type"), QStringLiteral("delta")},
                                             {QStringLiteral("text"), parts.at(*sent)}});
            ++*sent;
            return;
        }
        // Reached one tick after the last piece. The timer is stopped before the stream is
        // finished, so no later tick can write a second "done".
        timer->stop();
        guard->writeJsonLine(QJsonObject{{QStringLiteral("type"), QStringLiteral("done")},
                                         {QStringLiteral("text"), answer},
                                         {QStringLiteral("sources"), sources}});
        guard->finish();
    });
    timer->start();
}

// Settles access, title and notes first and leaves the streaming to streamAnswer. Each refusal is
// a plain reply made before the stream begins, while a status code can still be chosen.
void answer(LocalBackend &b, Request &req, Stream *stream)
{
    const QJsonObject body = req.json();
    const QString question = text(body, "question");
    const QJsonObject session = body.value(QStringLiteral("session")).toObject();
    if (question.isEmpty()) {
        stream->reply(Reply::error(400, QStringLiteral("Ask a question.")));
        return;
    }

    QString title;
    QStringList notes;
    std::optional<QJsonArray> projectSources;
    // Any other scope, a missing one included, is handled as a session question.
    if (text(body, "scope") == QLatin1String("project")) {
        const auto project = b.state().table(QStringLiteral("tovrin_projects")).find(text(body, "projectId"));
        if (!project) {
            stream->reply(Reply::error(404, QStringLiteral("This class is no longer available.")));
            return;
        }
        if (!memberOf(b, *project, req)) {
            stream->reply(Reply::error(403, QStringLiteral("Only members of this class can ask about it.")));
            return;
        }
        title = project->value(QStringLiteral("name")).toString();
        if (const auto lecture = b.state().table(QStringLiteral("tovrin_sessions")).find(text(session, "focusedLectureId"))) {
            if (lecture->value(QStringLiteral("user_id")).toString() == project->value(QStringLiteral("user_id")).toString()) {
                const QJsonObject data = lecture->value(QStringLiteral("data")).toObject();
                title = text(data, "title").isEmpty() ? title : text(data, "title");
                notes = notesOf(data);
            }
        }
        // This tests the id in the request, not whether the lecture was found. A question about
        // one lecture leaves projectSources unset, so its sources come from the request's chunks.
        if (text(session, "focusedLectureId").isEmpty())
            projectSources = projectMeetings(b, project->value(QStringLiteral("id")).toString(), notes);
    } else {
        const auto row = b.state().table(QStringLiteral("tovrin_sessions")).find(text(body, "sessionId"));
        if (!row) {
            stream->reply(Reply::error(404, QStringLiteral("This session is no longer available.")));
            return;
        }
        const QString owner = row->value(QStringLiteral("user_id")).toString();
        // The owner is tested first, so the share table is read only for other callers.
        if (owner != req.userId && !sharedWith(b, row->value(QStringLiteral("id")).toString(), req.userEmail)) {
            stream->reply(Reply::error(403, QStringLiteral("Only people this session is shared with can ask about it.")));
            return;
        }
        const QJsonObject data = row->value(QStringLiteral("data")).toObject();
        title = text(data, "title").isEmpty() ? row->value(QStringLiteral("title")).toString() : text(data, "title");
        notes = notesOf(data);
    }

    // Taken only after the checks above have passed, so a refused request does not use up an
    // injected failure meant for a real answer.
    const QString mode = takeControl(b);
    if (mode == QLatin1String("empty500")) {
        stream->reply(Reply::bytes(QByteArray(), "application/x-ndjson", 500));
        return;
    }
    // An empty but set projectSources still counts as a value: a project without transcribed
    // meetings gets no sources and does not fall back to the request's chunks.
    streamAnswer(stream, answerFor(question, title, notes), projectSources.value_or(sourcesFrom(session)), mode);
}

} // namespace

static RouteRegistration reg("chat", [](LocalBackend &b) {
    b.streamRoute("POST", QStringLiteral("/api/chat"),
                  b.signedInStream([&b](Request &req, Stream *stream) { answer(b, req, stream); }));

    // Each call replaces the whole document, so a new mode discards what was left of the old
    // count. Without a "count" one answer is affected; a count of 0 switches the injection off.
    b.route("POST", QStringLiteral("/__control/chat"), [&b](Request &req) {
        const QJsonObject body = req.json();
        b.state().setDocument(controlDocument,
                              QJsonObject{{QStringLiteral("mode"), body.value(QStringLiteral("mode")).toString()},
                                          {QStringLiteral("count"), body.value(QStringLiteral("count")).toInt(1)}});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    });
});
