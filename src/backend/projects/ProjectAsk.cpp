/*
 * Reads asks, their people, files and results out of JSON and derives the short texts shown for
 * them. The constructors walk the nested objects through a few tolerant helpers, so a value of the
 * wrong type turns into an empty text, object or array instead of an error. ProjectAsk reads its
 * ids and flags from the outer record and the people and wording from its "packet", and builds a
 * ProjectAskResult only when there is one. The status and source lines are computed from those
 * fields on each call.
 */
#include "backend/projects/ProjectAsk.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>
#include <QUrl>
#include <cmath>

namespace ProjectAskReading {

QString askString(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // An id sent as the number 42 reads as "42", so it compares equal to the same id sent as text.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return {};
}

bool askFlag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    // Texts do not count, not even "true" or "1", and neither does any number other than 1.
    return value.isDouble() && value.toDouble() == 1.0;
}

} // namespace ProjectAskReading

using ProjectAskReading::askString;

namespace {

QJsonObject objectOf(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

QJsonArray arrayOf(const QJsonValue &value)
{
    return value.isArray() ? value.toArray() : QJsonArray();
}

QString field(const QJsonObject &object, const char *key)
{
    return askString(object.value(QLatin1String(key)));
}

// A web link with a host, its scheme written exactly "http" or "https": received links open
// outside the application, so nothing else is kept.
bool isWebLink(const QString &text)
{
    if (!text.startsWith(QLatin1String("https://")) && !text.startsWith(QLatin1String("http://")))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

} // namespace

ProjectAskPerson::ProjectAskPerson(const QJsonObject &object)
    : id(field(object, "id")), name(field(object, "name")), email(field(object, "email"))
{
}

ProjectAskFile::ProjectAskFile(const QJsonObject &object)
    : path(field(object, "path")), name(field(object, "name")), kind(field(object, "kind")), text(field(object, "text"))
{
    const QJsonValue count = object.value(QStringLiteral("byteCount"));
    if (count.isDouble()) {
        // Fractions are cut off, so 1536.9 becomes 1536. The clamp to 9.0e18 keeps the value
        // inside the qint64 range, about 9.22e18, because converting a larger double is undefined
        // behaviour.
        const double value = std::trunc(count.toDouble());
        byteCount = std::isfinite(value) ? static_cast<qint64>(std::clamp(value, -9.0e18, 9.0e18)) : 0;
    }
}

QString ProjectAskFile::sizeLabel() const
{
    if (byteCount <= 0)
        return {};
    // The division rounds down: 500 bytes gives 0 and is raised to "1 KB", 2047 bytes is also "1
    // KB", and 5242880 bytes is "5120 KB".
    return QString::number(std::max<qint64>(1, byteCount / 1024)) + QStringLiteral(" KB");
}

// Writes the same key names the constructor reads, so a file read from one reply can be put into a
// later request.
QJsonObject ProjectAskFile::toJson() const
{
    return {{QStringLiteral("path"), path},
            {QStringLiteral("name"), name},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("byteCount"), byteCount},
            {QStringLiteral("text"), text}};
}

ProjectAskResult::ProjectAskResult(const QJsonObject &object)
    : summary(field(object, "summary")), notes(field(object, "notes")), resolution(field(object, "resolution")),
      remainingQuestion(field(object, "remainingQuestion")), nextMove(field(object, "nextMove")),
      completedAt(field(object, "completedAt"))
{
    for (const QJsonValue &value : arrayOf(object.value(QStringLiteral("changes")))) {
        const QString change = askString(value);
        // Empty entries are dropped, which includes nulls, objects and arrays, since those read as
        // the empty text.
        if (!change.isEmpty())
            changes.append(change);
    }
    for (const QJsonValue &value : arrayOf(object.value(QStringLiteral("links")))) {
        const QString link = askString(value);
        if (isWebLink(link))
            links.append(link);
    }
    for (const QJsonValue &value : arrayOf(object.value(QStringLiteral("files")))) {
        // An entry that is no object reads as a file with no path and is dropped by the same test.
        ProjectAskFile file(objectOf(value));
        if (!file.path.isEmpty())
            files.append(std::move(file));
    }
    const QJsonObject owner = objectOf(object.value(QStringLiteral("nextOwner")));
    // An empty or missing object leaves nextOwner unset, so "no next owner" differs from a person
    // with empty fields.
    if (!owner.isEmpty())
        nextOwner = ProjectAskPerson(owner);
}

ProjectAsk::ProjectAsk(const QJsonObject &object)
    : id(field(object, "id")), status(field(object, "status")), requesterId(field(object, "requester_id")),
      recipientId(field(object, "recipient_id")), createdAt(field(object, "created_at")),
      updatedAt(field(object, "updated_at"))
{
    const QJsonObject packet = objectOf(object.value(QStringLiteral("packet")));
    from = ProjectAskPerson(objectOf(packet.value(QStringLiteral("from"))));
    to = ProjectAskPerson(objectOf(packet.value(QStringLiteral("to"))));
    question = field(packet, "question");
    ask = field(packet, "ask");
    request = field(packet, "request");
    deliverable = field(packet, "deliverable");
    title = field(packet, "title");
    // An ask without a title takes the first six words of its request, which must have been read
    // by now. "Please send the signed contract back to me" gives "Please send the signed contract
    // back"; a shorter request is used whole.
    if (title.isEmpty())
        title = request.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 6).join(QLatin1Char(' '));
    for (const QJsonValue &value : arrayOf(packet.value(QStringLiteral("sources")))) {
        const QString source = field(objectOf(value), "title");
        if (!source.isEmpty())
            sources.append(source);
    }
    // Entries are not filtered here, so the list keeps the length and order of the array received.
    for (const QJsonValue &value : arrayOf(packet.value(QStringLiteral("passedBy"))))
        passedBy.append(ProjectAskPerson(objectOf(value)));
    limited = ProjectAskReading::askFlag(object.value(QStringLiteral("limited")));
    pinned = ProjectAskReading::askFlag(object.value(QStringLiteral("pinned")));
    draft = ProjectAskReading::askFlag(object.value(QStringLiteral("draft")));
    const QJsonObject answer = objectOf(object.value(QStringLiteral("result")));
    // An empty "result" object counts as no answer, and hasResult() stays false.
    if (!answer.isEmpty())
        result = ProjectAskResult(answer);
}

// The order of the tests sets the priority. A draft is shown as one whatever its status, and a
// completed ask reads "Replied" even to its recipient, who would otherwise match "Needs you".
ProjectAsk::StatusLine ProjectAsk::statusFor(const QString &userId) const
{
    if (draft)
        return {QStringLiteral("Draft"), Tone::draft};
    if (status == QLatin1String("completed"))
        return {QStringLiteral("Replied"), Tone::answered};
    if (recipientId == userId)
        return {QStringLiteral("Needs you"), Tone::needs};
    return {QStringLiteral("Waiting on ") + to.name, Tone::waiting};
}

QString ProjectAsk::sourcesLine() const
{
    const QStringList titles = sourceTitles();
    return titles.isEmpty() ? QString() : QStringLiteral("From ") + titles.join(QStringLiteral(" \u00b7 "));
}

// Comparison uses the lower-case form, but the first spelling met is the one kept: " Plan ",
// "plan" and "Budget" give "Plan" and "Budget".
QStringList ProjectAsk::sourceTitles() const
{
    QStringList titles;
    QSet<QString> seen;
    for (const QString &source : sources) {
        const QString title = source.trimmed();
        if (title.isEmpty() || seen.contains(title.toLower()))
            continue;
        seen.insert(title.toLower());
        titles.append(title);
    }
    return titles;
}
