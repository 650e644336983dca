/*
 * Converts a recording's metadata between its in-memory form and JSON, and derives the texts shown
 * or sent for it. The enums are stored as fixed raw strings, and the reverse lookups compare
 * against those same strings, so both directions stay in step. Writing leaves out the optional
 * keys that hold no value. Reading passes the fields through one StrictReader that gathers
 * failures in a single flag, and a manifest is returned only when nothing failed and both stored
 * enums were recognised.
 */
#include "RecordingManifest.h"

#include "recorder/SaveFailureText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>

QString rawValue(RecordingMode mode)
{
    switch (mode) {
    case RecordingMode::onlineMeeting:
        return QStringLiteral("onlineMeeting");
    case RecordingMode::microphone:
        return QStringLiteral("microphone");
    case RecordingMode::lecture:
        return QStringLiteral("lecture");
    }
    // There is no default case above, so a compiler can warn when a new mode is not handled; this
    // return covers values outside the enumerators.
    return {};
}

QString rawValue(RecordingState state)
{
    switch (state) {
    case RecordingState::recording:
        return QStringLiteral("recording");
    case RecordingState::ready:
        return QStringLiteral("ready");
    case RecordingState::saved:
        return QStringLiteral("saved");
    }
    return {};
}

QString rawValue(CaptureTrack track)
{
    return track == CaptureTrack::microphone ? QStringLiteral("mic") : QStringLiteral("system");
}

std::optional<RecordingMode> recordingModeFromRawValue(const QString &raw)
{
    // The match is exact, including case: "lecture" gives a mode, "Lecture" gives nothing.
    for (RecordingMode mode : allRecordingModes()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

std::optional<RecordingState> recordingStateFromRawValue(const QString &raw)
{
    // A new state must be added to this list as well as to rawValue, or a manifest written with it
    // could not be read back.
    for (RecordingState state : {RecordingState::recording, RecordingState::ready, RecordingState::saved}) {
        if (rawValue(state) == raw)
            return state;
    }
    return std::nullopt;
}

QString title(RecordingMode mode)
{
    switch (mode) {
    case RecordingMode::onlineMeeting:
        return QStringLiteral("Online meeting");
    case RecordingMode::microphone:
        return QStringLiteral("Microphone");
    case RecordingMode::lecture:
        return QStringLiteral("Lecture");
    }
    return {};
}

QString purpose(RecordingMode mode)
{
    return mode == RecordingMode::lecture ? QStringLiteral("lecture") : QStringLiteral("meeting");
}

QString captureMode(RecordingMode mode)
{
    // The split differs from purpose: here the microphone mode stands apart and a lecture counts
    // as "meeting".
    return mode == RecordingMode::microphone ? QStringLiteral("recording") : QStringLiteral("meeting");
}

const QList<RecordingMode> &allRecordingModes()
{
    static const QList<RecordingMode> modes{RecordingMode::onlineMeeting, RecordingMode::microphone,
                                            RecordingMode::lecture};
    return modes;
}

const QList<CaptureTrack> &allCaptureTracks()
{
    static const QList<CaptureTrack> tracks{CaptureTrack::microphone, CaptureTrack::systemAudio};
    return tracks;
}

QString trackFileName(CaptureTrack track)
{
    // The stem is the track's raw value, so changing that string changes the file name on disk
    // too.
    return rawValue(track) + QStringLiteral(".pcm");
}

// captureId is derived here by removing every hyphen: "ab-12-cd" becomes "ab12cd". It is then
// stored under its own key, and fromJson reads it back instead of deriving it again.
RecordingManifest::RecordingManifest(const QString &id_, RecordingMode mode_, bool includesSystemAudio_,
                                     const QString &title_, const QDateTime &createdAt_,
                                     const QString &ownerUserId_, const QString &ownerEmail_)
    : id(id_)
    , captureId(QString(id_).remove(QLatin1Char('-')))
    , mode(mode_)
    , includesSystemAudio(includesSystemAudio_)
    , title(title_)
    , createdAt(createdAt_)
    , ownerUserId(ownerUserId_)
    , ownerEmail(ownerEmail_)
{
}

QList<CaptureTrack> RecordingManifest::tracks() const
{
    if (includesSystemAudio)
        return {CaptureTrack::microphone, CaptureTrack::systemAudio};
    return {CaptureTrack::microphone};
}

std::optional<QString> RecordingManifest::pendingClassId() const
{
    if (!classProjectId)
        return std::nullopt;
    // "  c7 " gives "c7" and a string of spaces gives nothing. The stored field keeps its original
    // spacing.
    const QString trimmed = classProjectId->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString RecordingManifest::displayTitle() const
{
    // Only an empty string counts as unset. A title made of spaces would be returned, since
    // nothing is trimmed here.
    if (!sessionTitle.isEmpty())
        return sessionTitle;
    if (!title.isEmpty())
        return title;
    // These fallbacks are not the texts of title(mode): the microphone mode gives "Recording" here
    // but "Microphone" there.
    switch (mode) {
    case RecordingMode::lecture:
        return QStringLiteral("Lecture");
    case RecordingMode::microphone:
        return QStringLiteral("Recording");
    case RecordingMode::onlineMeeting:
        return QStringLiteral("Meeting");
    }
    return {};
}

QString RecordingManifest::saveFailureLine() const
{
    return SaveFailureText::line(lastError, awaitingAutoSave);
}

namespace {
QString encodeDate(const QDateTime &date)
{
    // Fractions of a second are dropped: 10:00:00.900 is stored as 10:00:00. A manifest with such
    // a createdAt therefore does not compare equal to itself after being written and read back.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// ISO 8601 date-time with a zone: "Z" or an offset; no fractions.
std::optional<QDateTime> decodeDate(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // Qt::ISODate accepts more forms than this one, so the shape is checked first. \A and \z tie
    // the pattern to the whole text, which also refuses a trailing newline.
    static const QRegularExpression form(
        QStringLiteral("\\A\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})\\z"));
    const QString text = value.toString();
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    // The pattern checks digits, not the calendar: month 13 passes it and is refused here.
    if (!date.isValid())
        return std::nullopt;
    // Offsets are normalised, so 12:00:00+02:00 becomes 10:00:00 in UTC.
    return date.toUTC();
}

std::optional<qint64> decodeInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger gives the default for values that are not whole numbers in range.
    const qint64 a = value.toInteger(0);
    // Two different defaults reveal the fallback: 5 yields 5 and 5, while 2.5 yields 0 and 1 and
    // is refused. With a single default of 0, a failure would look like a stored 0.
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

// On failure the getters clear ok and still return a value, so fromJson can read the fields in a
// row and test once at the end. ok never returns to true. The object is held by reference and must
// outlive the reader.
struct StrictReader
{
    const QJsonObject &object;
    bool ok = true;

    QString text(const char *key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        if (!v.isString())
            ok = false;
        return v.toString();
    }
    bool boolean(const char *key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        if (!v.isBool())
            ok = false;
        return v.toBool();
    }
    qint64 integer(const char *key)
    {
        const auto v = decodeInteger(object.value(QLatin1String(key)));
        if (!v)
            ok = false;
        return v.value_or(0);
    }
    QDateTime date(const char *key)
    {
        const auto v = decodeDate(object.value(QLatin1String(key)));
        if (!v)
            ok = false;
        return v.value_or(QDateTime());
    }
    // Missing or null is absent; any other type makes the manifest unreadable.
    std::optional<QString> optionalText(const char *key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString())
            ok = false;
        return v.toString();
    }
    std::optional<QDateTime> optionalDate(const char *key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        const auto date = decodeDate(v);
        if (!date)
            ok = false;
        // A malformed date also comes back as absent; only ok tells it from a missing key.
        return date;
    }
};
} // namespace

QByteArray RecordingManifest::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("captureId"), captureId);
    o.insert(QStringLiteral("mode"), rawValue(mode));
    o.insert(QStringLiteral("includesSystemAudio"), includesSystemAudio);
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("createdAt"), encodeDate(createdAt));
    o.insert(QStringLiteral("durationMs"), QJsonValue(durationMs));
    o.insert(QStringLiteral("state"), rawValue(state));
    o.insert(QStringLiteral("ownerUserId"), ownerUserId);
    o.insert(QStringLiteral("ownerEmail"), ownerEmail);
    o.insert(QStringLiteral("wasInterrupted"), wasInterrupted);
    o.insert(QStringLiteral("awaitingAutoSave"), awaitingAutoSave);
    o.insert(QStringLiteral("lastError"), lastError);
    o.insert(QStringLiteral("serverFailures"), QJsonValue(serverFailures));
    o.insert(QStringLiteral("sessionId"), sessionId);
    o.insert(QStringLiteral("sessionTitle"), sessionTitle);
    o.insert(QStringLiteral("savedNote"), savedNote);
    // An empty optional writes no key at all, which the reader takes as absent again.
    if (savedAt)
        o.insert(QStringLiteral("savedAt"), encodeDate(*savedAt));
    if (classProjectId)
        o.insert(QStringLiteral("classProjectId"), *classProjectId);
    if (classOwnerUserId)
        o.insert(QStringLiteral("classOwnerUserId"), *classOwnerUserId);
    // QJsonObject keeps its keys sorted, so the file lists them in sorted order.
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<RecordingManifest> RecordingManifest::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    StrictReader r{object};

    RecordingManifest m;
    m.id = r.text("id");
    m.captureId = r.text("captureId");
    // mode and state stay in locals because an unknown string is still a string: the reader's ok
    // remains true, and the empty optional has to be checked separately.
    const auto mode = recordingModeFromRawValue(r.text("mode"));
    m.includesSystemAudio = r.boolean("includesSystemAudio");
    m.title = r.text("title");
    m.createdAt = r.date("createdAt");
    m.durationMs = r.integer("durationMs");
    const auto state = recordingStateFromRawValue(r.text("state"));
    m.ownerUserId = r.text("ownerUserId");
    m.ownerEmail = r.text("ownerEmail");
    m.wasInterrupted = r.boolean("wasInterrupted");
    m.awaitingAutoSave = r.boolean("awaitingAutoSave");
    m.lastError = r.text("lastError");
    m.serverFailures = r.integer("serverFailures");
    m.sessionId = r.text("sessionId");
    m.sessionTitle = r.text("sessionTitle");
    m.savedNote = r.text("savedNote");
    m.savedAt = r.optionalDate("savedAt");
    m.classProjectId = r.optionalText("classProjectId");
    m.classOwnerUserId = r.optionalText("classOwnerUserId");
    // One missing required key, such as savedNote, makes the whole manifest absent. Extra keys are
    // ignored, as nothing looks for them.
    if (!r.ok || !mode || !state)
        return std::nullopt;
    m.mode = *mode;
    m.state = *state;
    return m;
}
