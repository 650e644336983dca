/*
 * Derives the texts, glyph and pill of a session row from its fields, and defines when two rows
 * are equal. The pill is chosen by precedence: a capture in progress or failed, then the status,
 * then sharing. Symbols and tones are handed out as plain names. Equality and hashing look at a
 * few fields of the attached session, not the whole record.
 */
#include "backend/stores/SessionRowData.h"

#include <QHashFunctions>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

QString SessionRowData::kindWord() const
{
    return isLecture() ? u"Lecture"_s : u"Meeting"_s;
}

QString SessionRowData::metaText() const
{
    QStringList parts;
    // Blank parts are left out together with their separator: a lecture with duration "12 min" and
    // no time gives "Lecture · 12 min".
    for (const QString &part : {kindWord(), duration, time}) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    return parts.join(u" \u00B7 "_s);
}

QString SessionRowData::accessibilityLabel() const
{
    return title + u". "_s + kindWord() + u", "_s + metaText();
}

SessionRowData::Glyph SessionRowData::glyph() const
{
    // Sharing wins over the kind, so a shared lecture gets the shared glyph.
    if (isShared)
        return Glyph::shared;
    return isLecture() ? Glyph::lecture : Glyph::meeting;
}

QString SessionRowData::glyphSymbol(Glyph glyph)
{
    switch (glyph) {
    case Glyph::shared:
        return u"person.2"_s;
    case Glyph::lecture:
        return u"book"_s;
    case Glyph::meeting:
        break;
    }
    return u"display"_s;
}

std::optional<SessionRowData::Pill> SessionRowData::pill() const
{
    // Either capture id overrides the status: a Draft with a pending capture shows "Creating…", or
    // "Not created" once a failure is recorded.
    if (nativeSession && (nativeSession->pendingCaptureId || nativeSession->serverCaptureId)) {
        if (nativeSession->captureFailure)
            return Pill{u"Not created"_s, PillTone::paleRose};
        return Pill{u"Creating\u2026"_s, PillTone::paleYellow};
    }
    switch (status) {
    case Status::Draft:
        return Pill{statusPill(status), PillTone::softChip};
    case Status::NeedsRetry:
        return Pill{statusPill(status), PillTone::paleRose};
    case Status::Processing:
        return Pill{statusPill(status), PillTone::paleYellow};
    // These two have no pill of their own, so only they can reach the shared pill below; a shared
    // Draft still shows "Draft".
    case Status::SummaryReady:
    case Status::ActionItems:
        break;
    }
    if (isShared)
        return Pill{u"Shared"_s, PillTone::paleLavender};
    return std::nullopt;
}

QString SessionRowData::pillToneName(PillTone tone)
{
    switch (tone) {
    case PillTone::paleRose:
        return u"paleRose"_s;
    case PillTone::paleYellow:
        return u"paleYellow"_s;
    case PillTone::paleLavender:
        return u"paleLavender"_s;
    case PillTone::softChip:
        break;
    }
    return u"softChip"_s;
}

// Also feeds the list model's statusPill role, which therefore knows nothing of the capture or
// shared pills. Empty means no pill.
QString SessionRowData::statusPill(Status status)
{
    switch (status) {
    case Status::Draft:
        return QStringLiteral("Draft");
    case Status::NeedsRetry:
        return QStringLiteral("Needs retry");
    case Status::Processing:
        return QStringLiteral("Processing");
    case Status::SummaryReady:
    case Status::ActionItems:
        break;
    }
    return {};
}

bool SessionRowData::operator==(const SessionRowData &other) const
{
    if (id != other.id || title != other.title || duration != other.duration || time != other.time
        || status != other.status || isShared != other.isShared)
        return false;
    // A row with a session never equals one without, even when the shown fields match.
    if (nativeSession.has_value() != other.nativeSession.has_value())
        return false;
    if (!nativeSession)
        return true;
    // updatedAt stands for the session's content, which spares comparing the whole record.
    const NativeSessionRecord &a = *nativeSession;
    const NativeSessionRecord &b = *other.nativeSession;
    return a.id == b.id && a.updatedAt == b.updatedAt && a.isLecture() == b.isLecture()
        && a.pendingCaptureId == b.pendingCaptureId && a.ownerUserId == b.ownerUserId;
}

// Hashes only values that operator== compares, so equal rows hash alike. Rows differing just in
// title share a hash and are told apart by operator==.
size_t qHash(const SessionRowData &row, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, row.id);
    if (row.nativeSession) {
        // The 1 or 0 marks whether a session is attached, so a row without one is hashed
        // differently from one whose updatedAt is empty.
        seed = combine(seed, 1);
        seed = combine(seed, row.nativeSession->updatedAt);
    } else {
        seed = combine(seed, 0);
    }
    return seed;
}
