/*
 * Reads a project's memory reply from JSON into records and derives from them what an entry card
 * shows. LivingMemoryResponse::read walks the document with nested readers and hands list elements
 * to readItem and readEntry; a fault throws, so no partial response gets out. A finished response
 * can be moved into ProjectLivingMemoryModel, which keeps it beside the busy and failure state and
 * reports changes through one shared signal.
 */
#include "backend/projects/LivingMemoryRecords.h"

#include "backend/projects/StrictJsonReader.h"

#include <QColor>

namespace {

using Reader = StrictJsonReader<LivingMemoryReadError>;

LivingMemoryListItem readItem(const Reader &r)
{
    LivingMemoryListItem item;
    // Only the id and title are required in a snapshot item; an entry also requires its kind,
    // text, reason and status.
    item.id = r.requiredText(QStringLiteral("id"));
    item.title = r.requiredText(QStringLiteral("title"));
    item.text = r.text(QStringLiteral("text"));
    item.reason = r.text(QStringLiteral("reason"));
    item.owner = r.text(QStringLiteral("owner"));
    item.effectiveAt = r.text(QStringLiteral("effectiveAt"));
    item.status = r.text(QStringLiteral("status"));
    item.replacedBy = r.record<LivingMemoryReplacement>(QStringLiteral("replacedBy"), [](const Reader &p) {
        return LivingMemoryReplacement{p.requiredText(QStringLiteral("title")), p.text(QStringLiteral("reason"))};
    });
    return item;
}

LivingMemoryEntry readEntry(const Reader &r)
{
    LivingMemoryEntry entry;
    entry.id = r.requiredText(QStringLiteral("id"));
    // The kind is taken as plain text. kindLabel and tint have a fallback for unknown ones, so a
    // new kind does not make the reply unreadable.
    entry.kind = r.requiredText(QStringLiteral("kind"));
    entry.title = r.requiredText(QStringLiteral("title"));
    entry.text = r.requiredText(QStringLiteral("text"));
    entry.reason = r.requiredText(QStringLiteral("reason"));
    entry.status = r.requiredText(QStringLiteral("status"));
    // The keys mix two spellings: snake case here, camel case inside the evidence record.
    entry.effectiveAt = r.text(QStringLiteral("effective_at"));
    entry.supersedesId = r.text(QStringLiteral("supersedes_id"));
    entry.supersededById = r.text(QStringLiteral("superseded_by_id"));
    entry.editedByHuman = r.flag(QStringLiteral("edited_by_human"));
    entry.pinned = r.flag(QStringLiteral("pinned"));
    entry.owner = r.text(QStringLiteral("owner"));
    entry.confidence = r.number(QStringLiteral("confidence"));
    entry.evidence = r.record<LivingMemoryEvidence>(QStringLiteral("evidence"), [](const Reader &e) {
        // Filled by position, so the order must follow the struct's fields; swapping two of the
        // texts would still compile.
        return LivingMemoryEvidence{e.text(QStringLiteral("sourceType")), e.text(QStringLiteral("sourceId")),
                                    e.text(QStringLiteral("sourceTitle")), e.text(QStringLiteral("quote")),
                                    e.flag(QStringLiteral("verified"))};
    });
    entry.author = r.text(QStringLiteral("author"));
    return entry;
}

} // namespace

QStringList LivingMemoryEntry::CodingKeys::all()
{
    // Kept by hand beside readEntry, which reads the same fifteen keys with its own literals; a
    // new key has to be added in both.
    return {QStringLiteral("id"),           QStringLiteral("kind"),          QStringLiteral("title"),
            QStringLiteral("text"),         QStringLiteral("reason"),        QStringLiteral("status"),
            QStringLiteral("pinned"),       QStringLiteral("owner"),         QStringLiteral("confidence"),
            QStringLiteral("evidence"),     QStringLiteral("author"),        QStringLiteral("effective_at"),
            QStringLiteral("supersedes_id"), QStringLiteral("superseded_by_id"), QStringLiteral("edited_by_human")};
}

QString LivingMemoryEntry::kindLabel() const
{
    // The comparison is exact, case included: "Decision" with a capital gives "Fact", as an empty
    // kind does.
    if (kind == QLatin1String("decision"))
        return QStringLiteral("Decision");
    if (kind == QLatin1String("change"))
        return QStringLiteral("Change");
    if (kind == QLatin1String("question"))
        return QStringLiteral("Open question");
    if (kind == QLatin1String("risk"))
        return QStringLiteral("Risk");
    if (kind == QLatin1String("commitment"))
        return QStringLiteral("Commitment");
    return QStringLiteral("Fact");
}

bool LivingMemoryEntry::isCurrent() const
{
    return status == QLatin1String("active") || status == QLatin1String("reopened");
}

QVariantMap LivingMemoryEntry::cardValues(const QList<LivingMemoryEntry> &all) const
{
    QString replacement;
    // The replacing entry is searched by id in the given list. If it is not there, the replacement
    // text stays empty although the entry names a successor.
    if (supersededById) {
        for (const LivingMemoryEntry &other : all) {
            if (other.id == *supersededById) {
                replacement = QStringLiteral("Replaced by: ") + other.title;
                break;
            }
        }
    }
    const QString ownerText = owner.value_or(QString());
    const auto tint = LivingMemoryKind::tint(kind);
    // Optionals are resolved here, so the card gets plain values. The status is empty for a
    // current entry, and the date is the first ten characters, the "yyyy-MM-dd" part of an ISO
    // date-time. Owner "Ops" and title "Ship build" give "Ops: Ship build". A kind without a tint
    // carries hasTint false and an invalid colour.
    return {
        {QStringLiteral("kind"), kind},
        {QStringLiteral("badge"), kindLabel().toUpper()},
        {QStringLiteral("hasTint"), tint.has_value()},
        {QStringLiteral("tint"), tint ? QColor::fromRgbF(float((*tint)[0]), float((*tint)[1]), float((*tint)[2])) : QColor()},
        {QStringLiteral("status"), isCurrent() ? QString() : status},
        {QStringLiteral("pinned"), pinned.value_or(false)},
        {QStringLiteral("edited"), editedByHuman.value_or(false)},
        {QStringLiteral("date"), effectiveAt.value_or(QString()).left(10)},
        {QStringLiteral("title"), ownerText.isEmpty() ? title : ownerText + QStringLiteral(": ") + title},
        {QStringLiteral("struck"), status == QLatin1String("superseded")},
        {QStringLiteral("reason"), reason.isEmpty() ? QString() : QStringLiteral("Why: ") + reason},
        {QStringLiteral("replacement"), replacement},
        {QStringLiteral("source"), evidence ? evidence->sourceTitle.value_or(QString()) : QString()},
        {QStringLiteral("current"), isCurrent()},
    };
}

LivingMemoryResponse LivingMemoryResponse::read(const QByteArray &json)
{
    const Reader top = Reader::document(json);
    LivingMemoryResponse response;
    response.snapshot = top.record<LivingMemorySnapshot>(QStringLiteral("snapshot"), [](const Reader &s) {
        LivingMemorySnapshot snapshot;
        snapshot.goal = s.text(QStringLiteral("goal"));
        snapshot.narrative = s.text(QStringLiteral("narrative"));
        snapshot.nextFocus = s.text(QStringLiteral("nextFocus"));
        snapshot.version = s.integer(QStringLiteral("version"));
        snapshot.generatedAt = s.text(QStringLiteral("generatedAt"));
        snapshot.activeDecisions = s.records<LivingMemoryListItem>(QStringLiteral("activeDecisions"), readItem);
        snapshot.openQuestions = s.records<LivingMemoryListItem>(QStringLiteral("openQuestions"), readItem);
        snapshot.risks = s.records<LivingMemoryListItem>(QStringLiteral("risks"), readItem);
        snapshot.commitments = s.records<LivingMemoryListItem>(QStringLiteral("commitments"), readItem);
        snapshot.recentChanges = s.records<LivingMemoryListItem>(QStringLiteral("recentChanges"), readItem);
        return snapshot;
    });
    // Entries use the fuller form of readEntry. The snapshot's lists are read separately in the
    // shorter item form, and the two are not checked against each other.
    response.entries = top.records<LivingMemoryEntry>(QStringLiteral("entries"), readEntry);
    response.pending = top.integer(QStringLiteral("pending"));
    response.access = top.record<LivingMemoryAccess>(QStringLiteral("access"), [](const Reader &a) {
        return LivingMemoryAccess{a.flag(QStringLiteral("canEdit")), a.flag(QStringLiteral("isAdmin"))};
    });
    return response;
}

namespace LivingMemoryKind {

std::optional<std::array<double, 3>> tint(const QString &kind)
{
    // Channels run from 0 to 1, as QColor::fromRgbF expects in cardValues. The kinds must match
    // those of kindLabel, or an entry would get its own label without its colour.
    if (kind == QLatin1String("decision"))
        return std::array<double, 3>{0.12, 0.42, 0.23};
    if (kind == QLatin1String("change"))
        return std::array<double, 3>{0.60, 0.35, 0.07};
    if (kind == QLatin1String("question"))
        return std::array<double, 3>{0.18, 0.31, 0.66};
    if (kind == QLatin1String("risk"))
        return std::array<double, 3>{0.63, 0.16, 0.16};
    if (kind == QLatin1String("commitment"))
        return std::array<double, 3>{0.35, 0.25, 0.66};
    return std::nullopt;
}

} // namespace LivingMemoryKind

void ProjectLivingMemoryModel::setResponse(LivingMemoryResponse response)
{
    // The fields are all set before the signal, so a handler sees the reply with the old failure
    // already cleared. The busy flag is left alone and changes only through setBusy.
    m_response = std::move(response);
    m_loaded = true;
    m_message.clear();
    m_unavailable = false;
    emit changed();
}

void ProjectLivingMemoryModel::setFailure(const QString &message, bool unavailable)
{
    // An earlier response and the loaded mark are kept, so hasResponse can be true while a failure
    // message stands.
    m_message = message;
    m_unavailable = unavailable;
    emit changed();
}

void ProjectLivingMemoryModel::setBusy(bool busy)
{
    // Repeating the same value is silent, whereas setResponse and setFailure signal on every call.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}
