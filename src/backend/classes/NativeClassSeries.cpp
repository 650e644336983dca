/*
 * Fetches a class from the backend, turns the reply into lectures and an exam guide, and keeps the
 * raw reply for later reading. load builds the body, request sends it through classRequest and
 * checks the reply, and NativeClassSeriesResponse::fromPayload parses it before it may be cached.
 * cached feeds the stored bytes through that same parser, so fresh and kept replies follow the
 * same rules. The exam guide depends on the parsed lectures and is therefore built after them.
 * Stressed topics are merged separately, from lectures the caller passes in.
 */
#include "backend/classes/NativeClassSeries.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/classes/NativeLectureMaterial.h"
#include "backend/api/NativeResponseCache.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {
// Gives 0 for anything that is not a whole number: 7.0 becomes 7, while 7.5, a text or a missing
// member become 0. Callers cannot tell such a value from a real 0.
qint64 wholeNumberOf(const QJsonValue &value)
{
    const double number = value.isDouble() ? value.toDouble() : 0;
    return number == double(qint64(number)) ? qint64(number) : 0;
}
} // namespace

// Throws when the reply's outline is wrong, but is lenient about single rows: one without a usable
// id is skipped, and of two rows with the same id the first wins. Lectures keep the order of the
// reply.
NativeClassSeriesResponse NativeClassSeriesResponse::fromPayload(const QJsonObject &payload)
{
    const QJsonValue workspaceValue = payload.value(QStringLiteral("workspace"));
    const QJsonValue sessionsValue = payload.value(QStringLiteral("sessions"));
    if (!workspaceValue.isObject() || !sessionsValue.isArray())
        throw NativeCaptureError::invalidResponse();
    const QJsonArray rows = sessionsValue.toArray();
    // Checked for all rows before any lecture is built, so one element that is no object refuses
    // the whole reply instead of silently shortening the class.
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            throw NativeCaptureError::invalidResponse();
    }
    const QJsonObject workspace = workspaceValue.toObject();

    NativeClassSeriesResponse response;
    response.revision = wholeNumberOf(workspace.value(QStringLiteral("revision")));
    // A missing or mistyped "permissions" reads as an empty object, so both rights fall back to
    // false.
    const QJsonObject permissions = payload.value(QStringLiteral("permissions")).toObject();
    response.canEdit = permissions.value(QStringLiteral("canEdit")).toBool(false);
    response.canManage = permissions.value(QStringLiteral("canManage")).toBool(false);
    const QJsonObject materials = workspace.value(QStringLiteral("lectures")).toObject();

    QSet<QString> taken;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QJsonValue idValue = row.value(QStringLiteral("id"));
        if (!idValue.isString() || idValue.toString().isEmpty())
            continue;
        const QString id = idValue.toString();
        if (taken.contains(id))
            continue;
        taken.insert(id);

        // The record is built from a copy whose members are rewritten first, because
        // fromBackendSession gets its fields from this one object. Purpose and type are set to
        // lecture whatever the row says.
        QJsonObject copy = row;
        copy.insert(QStringLiteral("capturePurpose"), QStringLiteral("lecture"));
        copy.insert(QStringLiteral("type"), QStringLiteral("Lecture"));
        // The row's "date" decides when the lecture took place. An "occurredAt" of the row's own
        // is replaced, or removed when there is no date, so it never reaches the record.
        if (row.contains(QStringLiteral("date")))
            copy.insert(QStringLiteral("occurredAt"), row.value(QStringLiteral("date")));
        else
            copy.remove(QStringLiteral("occurredAt"));
        // The creation time falls back to the date: a row with only "date" gets that value in both
        // members. With neither, the record is built without one.
        if (row.contains(QStringLiteral("createdAt")))
            copy.insert(QStringLiteral("createdAt"), row.value(QStringLiteral("createdAt")));
        else if (row.contains(QStringLiteral("date")))
            copy.insert(QStringLiteral("createdAt"), row.value(QStringLiteral("date")));
        else
            copy.remove(QStringLiteral("createdAt"));
        // Study material comes from the workspace's "lectures" map under the session id. Material
        // sitting in the row itself is overwritten or removed, so the workspace is its single
        // source.
        if (materials.contains(id))
            copy.insert(QStringLiteral("studyMaterial"), materials.value(id));
        else
            copy.remove(QStringLiteral("studyMaterial"));

        NativeClassLecture lecture;
        lecture.record = NativeSessionRecord::fromBackendSession(copy, id, QStringLiteral("Untitled lecture"), {}, {});
        const QJsonValue stale = row.value(QStringLiteral("stale"));
        // Without a clear true or false the lecture counts as stale, so missing information is
        // never shown as up to date.
        lecture.stale = stale.isBool() ? stale.toBool() : true;
        const QJsonValue contributor = row.value(QStringLiteral("contributedByUserId"));
        lecture.contributedByUserId = contributor.isString() ? contributor.toString() : QString();
        response.lectures.append(lecture);
    }
    const QJsonValue guide = payload.value(QStringLiteral("examGuide"));
    // Must follow the loop, since the guide's cards are checked against the finished lectures. A
    // guide that is no object is passed as none, which makes the guide be derived from the
    // lectures.
    response.examGuide = NativeClassExamGuide::fromPayload(
        guide.isObject() ? std::optional<QJsonObject>(guide.toObject()) : std::nullopt, response.lectures);
    return response;
}

namespace {

// An array whose every element is an object; one stray element makes it unusable.
std::optional<QJsonArray> objectRows(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray rows = value.toArray();
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            return std::nullopt;
    }
    return rows;
}

// Unlike wholeNumberOf, this keeps "no number" apart from 0. The guide needs that, as index 0 is a
// lecture's first hint.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

NativeLectureMaterial materialOf(const NativeClassLecture &lecture)
{
    return NativeLectureMaterial::fromData(lecture.record.studyMaterialData);
}

} // namespace

// Works in two ways. With a payload it keeps the server's sections and drops the cards that do not
// qualify; without one it gathers the qualifying hints of all lectures into one section. An empty
// payload object is still a payload: it gives an empty guide, not the derived one.
NativeClassExamGuide NativeClassExamGuide::fromPayload(const std::optional<QJsonObject> &payload,
                                                       const QList<NativeClassLecture> &lectures)
{
    // The hints are read once per lecture id, because eligible is asked for each card and
    // materialOf builds the material anew on every call. For a repeated id the first lecture's
    // hints count.
    QHash<QString, QList<NativeLectureMaterial::ExamHint>> hints;
    for (const NativeClassLecture &lecture : lectures) {
        if (!hints.contains(lecture.record.id))
            hints.insert(lecture.record.id, materialOf(lecture).examHints());
    }
    // A card qualifies when its lecture is known, its index lies within that lecture's hints, and
    // the hint is an explicit one not waiting for review. The range test must come before at():
    // with three hints, 0 to 2 may be read, while -1 and 3 are turned away.
    const auto eligible = [&hints](const Card &card) {
        const auto found = hints.constFind(card.lectureId);
        if (found == hints.cend() || card.index < 0 || card.index >= found->size())
            return false;
        const NativeLectureMaterial::ExamHint &hint = found->at(card.index);
        return !hint.needsReview && hint.category.toLower() == QLatin1String("explicit exam hint");
    };

    NativeClassExamGuide guide;
    if (payload) {
        const std::optional<QJsonArray> sections = objectRows(payload->value(QStringLiteral("sections")));
        // Sections that are no list of objects read as an empty list, so the guide ends up with no
        // sections instead of failing the class.
        for (const QJsonValue &value : sections.value_or(QJsonArray())) {
            const QJsonObject row = value.toObject();
            const QJsonValue key = row.value(QStringLiteral("key"));
            if (!key.isString())
                continue;
            Section section;
            section.key = key.toString();
            const QJsonValue label = row.value(QStringLiteral("label"));
            section.label = label.isString() ? label.toString() : QString();
            for (const QJsonValue &hintValue : objectRows(row.value(QStringLiteral("hints"))).value_or(QJsonArray())) {
                const QJsonObject hint = hintValue.toObject();
                const QJsonValue lectureId = hint.value(QStringLiteral("lectureId"));
                const std::optional<qint64> index = wholeNumber(hint.value(QStringLiteral("index")));
                if (!lectureId.isString() || !index)
                    continue;
                const Card card{lectureId.toString(), *index};
                if (eligible(card))
                    section.cards.append(card);
            }
            // A section whose cards were all turned away is dropped, so each section in the guide
            // has at least one card.
            if (!section.cards.isEmpty())
                guide.sections.append(section);
        }
    } else {
        // The derived section carries a fixed key and an empty label; its cards follow lecture
        // order, then hint order.
        Section section{QStringLiteral("exam"), QString(), {}};
        for (const NativeClassLecture &lecture : lectures) {
            const qsizetype count = materialOf(lecture).examHints().size();
            for (qsizetype i = 0; i < count; ++i) {
                const Card card{lecture.record.id, i};
                if (eligible(card))
                    section.cards.append(card);
            }
        }
        if (!section.cards.isEmpty())
            guide.sections.append(section);
    }

    // Totals count distinct cards and lectures, though sections may repeat a card. If one section
    // holds hint 0 of lecture A and another holds the same hint plus hint 1 of lecture B, total is
    // 2 and lectureCount is 2.
    QSet<Card> cards;
    QSet<QString> lectureIds;
    for (const Section &section : std::as_const(guide.sections)) {
        for (const Card &card : section.cards) {
            cards.insert(card);
            lectureIds.insert(card.lectureId);
        }
    }
    guide.total = cards.size();
    guide.lectureCount = lectureIds.size();
    return guide;
}

namespace {

// Counts what a reader sees as characters: a letter followed by a combining accent is one,
// although it takes two code units. The finder reports -1 past the end, which stops the loop, so
// an empty text gives 0.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The distinct words of a title longer than three perceived characters.
QSet<QString> longWords(const QString &title)
{
    QSet<QString> words;
    QString word;
    const auto flush = [&] {
        if (graphemeCount(word) > 3)
            words.insert(word);
        word.clear();
    };
    // Canonically equal spellings (a precomposed accent or a combining one) are one word.
    const QString lower = title.toLower().normalized(QString::NormalizationForm_C);
    // Walks whole code points, so letters outside the 16-bit range are not split in half. Marks
    // stay in the word, since some accents have no precomposed form and would otherwise cut it.
    // "Cell-Division of DNA" gives "cell" and "division"; "of" and "dna" are too short.
    for (const char32_t c : lower.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c))
            word.append(QString::fromUcs4(&c, 1));
        else
            flush();
    }
    // The last word has no separator after it, so it needs this extra flush.
    flush();
    return words;
}

// Strips only spaces and tabs; a line break at either end stays, which QString::trimmed would have
// removed.
QString trimmedOfBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// Compares the long words both titles share with the smaller of the two sets. Three shared of four
// give 0.75 and match; two of three give about 0.667, just under the limit, and do not. A title
// with a single long word matches any title that contains it.
bool NativeClassStressedTopic::titlesMatch(const QString &a, const QString &b)
{
    const QSet<QString> left = longWords(a);
    const QSet<QString> right = longWords(b);
    // Titles such as "DNA" have no long words, so they must be equal apart from case, outer blanks
    // and accent spelling. This also keeps the division below from dividing by zero.
    if (left.isEmpty() || right.isEmpty())
        return trimmedOfBlanks(a).toLower().normalized(QString::NormalizationForm_C)
               == trimmedOfBlanks(b).toLower().normalized(QString::NormalizationForm_C);
    // The set is copied first because intersect changes the set it is called on.
    const double shared = double(QSet<QString>(left).intersect(right).size());
    return shared / double(std::min(left.size(), right.size())) >= 0.67;
}

// Joins topics with matching titles across lectures and counts the lectures behind each. A topic
// joins the first entry it matches, and that entry keeps the id, title and point it was created
// with, so the order of the lectures affects the outcome.
QList<NativeClassStressedTopic> NativeClassStressedTopic::merged(const QList<NativeClassLecture> &lectures)
{
    QList<NativeClassStressedTopic> result;
    // Runs parallel to result: entry i holds the lecture ids already counted for topic i. Both
    // lists must grow together, and sorting has to wait until the matching is over.
    QList<QSet<QString>> counted;
    for (qsizetype p = 0; p < lectures.size(); ++p) {
        const NativeClassLecture &lecture = lectures.at(p);
        for (const NativeLectureMaterial::StressedTopic &topic : materialOf(lecture).stressedTopics()) {
            qsizetype match = -1;
            for (qsizetype i = 0; i < result.size() && match < 0; ++i) {
                if (titlesMatch(result.at(i).title, topic.title))
                    match = i;
            }
            if (match >= 0) {
                // A lecture that stresses one topic twice still adds only one to its count.
                if (!counted[match].contains(lecture.record.id)) {
                    counted[match].insert(lecture.record.id);
                    result[match].lectures += 1;
                }
                continue;
            }
            result.append({lecture.record.id, topic.id, topic.title, topic.point, 1, p});
            counted.append({lecture.record.id});
        }
    }
    // Topics from more lectures come first, ties go by the position of the lecture that introduced
    // them. The stable sort keeps topics of the same lecture in their original order.
    std::stable_sort(result.begin(), result.end(), [](const auto &x, const auto &y) {
        return x.lectures != y.lectures ? x.lectures > y.lectures : x.order < y.order;
    });
    return result;
}

namespace NativeClassSeriesAPI {

// Both load and cached go through this key, so a change here leaves earlier copies unfound. Owner
// "u1" and class "p1" give "class-series:u1:p1".
QString cacheKey(const QString &projectId, const QString &ownerUserId)
{
    return QStringLiteral("class-series:") + ownerUserId + QLatin1Char(':') + projectId;
}

// Builds the request without sending it, and throws for a blank token or an unusable address
// before any network use. A GET carries just the two ids, in its query; other body members, such
// as load's revision, travel only with the other methods.
HTTPRequest classRequest(const QString &path, const QByteArray &method, const QJsonObject &body,
                         const QString &accessToken, double timeout)
{
    if (accessToken.trimmed().isEmpty())
        throw NativeCaptureError::server(QStringLiteral("Sign in to use your class."));
    QUrl url = TovrinNativeCaptureAPI::endpointURL(path);
    if (method == "GET" && url.isValid() && !url.isEmpty()) {
        // Both ids always travel, "key=" when empty or not text.
        QStringList items;
        for (const QString &key : {QStringLiteral("projectId"), QStringLiteral("ownerUserId")}) {
            const QJsonValue value = body.value(key);
            // Each value is encoded before joining, so an id like "a&b" becomes "a%26b" and cannot
            // start a new query item.
            items.append(key + QLatin1Char('=')
                         + QString::fromLatin1(QUrl::toPercentEncoding(value.isString() ? value.toString() : QString())));
        }
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    if (!url.isValid() || url.isEmpty())
        throw NativeCaptureError::invalidBackendURL();
    HTTPRequest req(url, method);
    req.setTimeout(timeout);
    req.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    req.setHeader("Content-Type", "application/json");
    if (method != "GET")
        req.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return req;
}

// Only the action named "generate" gets its own timeout. An action whose name is missing or not
// text is timed like any other action.
double timeoutFor(const std::optional<QJsonObject> &action)
{
    if (!action)
        return readTimeout;
    const QJsonValue name = action->value(QStringLiteral("action"));
    return name.isString() && name.toString() == QLatin1String("generate") ? generateTimeout : actionTimeout;
}

// Returns the reply object only for a success status. An empty body counts as a parse error even
// then, and valid JSON that is no object throws invalidResponse whatever the status.
QCoro::Task<QJsonObject> request(QString path, QByteArray method, QJsonObject body, QString accessToken, double timeout)
{
    const HTTPRequest req = classRequest(path, method, body, accessToken, timeout);
    const TovrinNativeCaptureAPI::URLResponse reply = co_await TovrinNativeCaptureAPI::send(req);
    // The body is read before the status: an error page that is not JSON is a reading error.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw NativeJSONError(parseError.errorString());
    if (!document.isObject())
        throw NativeCaptureError::invalidResponse();
    const QJsonObject object = document.object();
    if (!reply.isSuccess()) {
        // A blank "error" would show nothing at all: it gets the fixed sentence too.
        const QJsonValue error = object.value(QStringLiteral("error"));
        const QString text = error.isString() ? error.toString() : QString();
        throw NativeCaptureError::server(text.trimmed().isEmpty()
                                             ? QStringLiteral("The class could not sync. Refresh and try again.")
                                             : text);
    }
    co_return object;
}

QCoro::Task<NativeClassSeriesResponse> load(QString projectId, QString ownerUserId, QString accessToken,
                                           qint64 revision, std::optional<QJsonObject> action,
                                           QPointer<AccountSession> account)
{
    // The copy belongs to whoever asked: a reply that outlives that sign-in is not saved.
    const bool guarded = !account.isNull();
    // Noted before the first wait, because the account can be destroyed or change its user while
    // the request runs.
    const QString askingUser = guarded ? account->userId() : QString();
    QJsonObject body{{QStringLiteral("projectId"), projectId},
                     {QStringLiteral("ownerUserId"), ownerUserId},
                     {QStringLiteral("revision"), revision}};
    QByteArray method = "GET";
    if (action) {
        // Members of the action replace those of the same name set above, so an action with its
        // own "revision" overrides the argument.
        for (auto it = action->begin(); it != action->end(); ++it)
            body.insert(it.key(), it.value());
        method = "POST";
    }
    const double timeout = timeoutFor(action);
    const QJsonObject reply = co_await request(QStringLiteral("api/class-series"), method, body, accessToken, timeout);
    // Parsed before the write below: a reply that cannot be read throws here and leaves the
    // earlier copy in place.
    NativeClassSeriesResponse response = NativeClassSeriesResponse::fromPayload(reply);
    // The guarded pointer is tested again, as it turns null when the account is destroyed. A reply
    // that may not be kept is still returned to the caller. Without an account there is nobody to
    // compare, so the reply is kept.
    const bool mayKeep = !guarded || (account && account->isSignedIn() && account->userId() == askingUser);
    if (mayKeep)
        NativeResponseCache::write(QJsonDocument(reply).toJson(QJsonDocument::Compact), cacheKey(projectId, ownerUserId));
    co_return response;
}

// Succeeds only when the reply has "saved" as true and names every id asked for. Asking for a and
// b, a reply of b, a, c passes, while a alone throws.
QCoro::Task<> attach(QStringList sessionIds, QString projectId, QString ownerUserId, QString accessToken)
{
    if (sessionIds.isEmpty())
        throw NativeCaptureError::server(QStringLiteral("Choose a lecture to add."));
    const QJsonObject body{{QStringLiteral("projectId"), projectId},
                           {QStringLiteral("ownerUserId"), ownerUserId},
                           {QStringLiteral("sessionIds"), QJsonArray::fromStringList(sessionIds)}};
    const QJsonObject reply =
        co_await request(QStringLiteral("api/class-lecture-attach"), "POST", body, accessToken, actionTimeout);
    QSet<QString> confirmed;
    const QJsonValue ids = reply.value(QStringLiteral("sessionIds"));
    bool readable = ids.isArray();
    for (const QJsonValue &id : ids.toArray()) {
        if (!id.isString()) {
            readable = false;
            break;
        }
        confirmed.insert(id.toString());
    }
    // One id that is not text voids the whole confirmation. As at least one session was asked for,
    // the empty set then fails the check below.
    if (!readable)
        confirmed.clear();
    const QJsonValue saved = reply.value(QStringLiteral("saved"));
    const bool allThere = std::all_of(sessionIds.cbegin(), sessionIds.cend(),
                                      [&confirmed](const QString &id) { return confirmed.contains(id); });
    if (!(saved.isBool() && saved.toBool()) || !allThere)
        throw NativeCaptureError::server(
            QStringLiteral("The class link was not confirmed. Refresh the class before retrying."));
}

// Treats a copy that is missing, broken or no longer accepted by the parser alike, as no copy, so
// callers need not handle errors.
std::optional<NativeClassSeriesResponse> cached(const QString &projectId, const QString &ownerUserId)
{
    const std::optional<QByteArray> bytes = NativeResponseCache::read(cacheKey(projectId, ownerUserId));
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    try {
        return NativeClassSeriesResponse::fromPayload(document.object());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace NativeClassSeriesAPI
