/*
 * Builds the texts and rows that describe one session: title, date, duration, menu labels and the
 * info list. It draws on two sources, the optional m_record and the list row m_row, which may
 * carry a nativeSession of its own. The header texts read m_record and fall back to the row's
 * title or to an empty string, while infoTitle() and infoRows() read only the row.
 */
#include "sessions/SessionDetailHeader.h"

#include "backend/models/NativeMeetingRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace {

int topicCount(const QByteArray &material)
{
    const QJsonDocument doc = QJsonDocument::fromJson(material);
    if (!doc.isObject())
        return 0;
    // A missing "sections" or one that is not an array converts to an empty array, so it counts as
    // 0 just like unreadable JSON.
    return doc.object().value(QStringLiteral("sections")).toArray().size();
}

QVariantMap infoRow(const QString &icon, const QString &title, const QString &value)
{
    return {{QStringLiteral("icon"), icon}, {QStringLiteral("title"), title}, {QStringLiteral("value"), value}};
}

} // namespace

SessionDetailHeader::SessionDetailHeader(std::optional<NativeSessionRecord> record, const SessionRowData &row)
    : m_record(std::move(record)), m_row(row)
{
}

QString SessionDetailHeader::title() const
{
    if (m_record && !m_record->title.isEmpty())
        return m_record->title;
    return m_row.title;
}

QString SessionDetailHeader::kindLabel() const
{
    return isLecture() ? QStringLiteral("Lecture") : QStringLiteral("Session");
}

QString SessionDetailHeader::dateText() const
{
    if (!m_record)
        return {};
    // createdAt comes first here and occurredAt is the fallback; infoRows() prefers them in the
    // opposite order.
    return NativeMeetingRecord::formatDateTime(m_record->createdAt.isEmpty() ? m_record->occurredAt
                                                                             : m_record->createdAt);
}

QString SessionDetailHeader::durationText() const
{
    if (!m_record)
        return {};
    const auto ms = m_record->displayDurationMs();
    // An unknown duration gives an empty string here, while infoRows() leaves its row out.
    return ms ? NativeSessionRecord::formatDuration(*ms) : QString();
}

QString SessionDetailHeader::topicsText() const
{
    // Absent study material gives an empty text, but material without sections still gives "0
    // topics".
    if (!m_record || !m_record->isLecture() || !m_record->studyMaterialData)
        return {};
    return QString::number(topicCount(*m_record->studyMaterialData)) + QStringLiteral(" topics");
}

QString SessionDetailHeader::optionsLabel() const
{
    return isLecture() ? QStringLiteral("Lecture options") : QStringLiteral("Session options");
}

QString SessionDetailHeader::detailsItemTitle() const
{
    return isLecture() ? QStringLiteral("Lecture details") : QStringLiteral("Session details");
}

QString SessionDetailHeader::deleteItemTitle(const std::optional<MacSidebarDeleteTarget> &target)
{
    // No target means no removal is on offer, and the empty title says so to the caller.
    if (!target)
        return {};
    if (target->kind == MacSidebarDeleteTarget::Kind::leaveShare)
        return QStringLiteral("Remove from my list");
    // Uses the target's own noun, so a class gives "Delete class" and a tutor session "Delete
    // tutor session".
    return QStringLiteral("Delete ") + target->noun();
}

QString SessionDetailHeader::infoTitle() const
{
    if (m_row.nativeSession && !m_row.nativeSession->title.isEmpty())
        return m_row.nativeSession->title;
    return m_row.title;
}

QVariantList SessionDetailHeader::infoRows() const
{
    // Without a native session there are no dates or storage state to list, so a single
    // placeholder row stands for the whole list.
    if (!m_row.nativeSession)
        return {infoRow(QStringLiteral("sparkles"), QStringLiteral("Content"), QStringLiteral("No content yet"))};
    const NativeSessionRecord &r = *m_row.nativeSession;
    QVariantList rows;
    rows.append(infoRow(QStringLiteral("calendar"), QStringLiteral("Created"),
                        NativeMeetingRecord::formatDateTime(r.occurredAt.isEmpty() ? r.createdAt : r.occurredAt)));
    if (const auto ms = r.displayDurationMs())
        rows.append(infoRow(QStringLiteral("clock"), QStringLiteral("Duration"), NativeSessionRecord::formatDuration(*ms)));
    // The order matters: retired audio reads "Transcript saved" even if a cloud path is still set.
    // An unset audioRetired counts as false, so the path then decides between the other two.
    const QString storage = r.audioRetired.value_or(false) ? QStringLiteral("Transcript saved")
                            : !r.audioCloudPath.isEmpty()  ? QStringLiteral("Saved")
                                                           : QStringLiteral("Local transcript");
    rows.append(infoRow(QStringLiteral("cylinder.split.1x2"), QStringLiteral("Storage"), storage));
    // One non-empty field is enough: a session with actions but no summary is already "Ready".
    const bool ready = !r.summary.isEmpty() || !r.actions.isEmpty() || !r.decisions.isEmpty() || !r.unresolvedQuestions.isEmpty();
    rows.append(infoRow(ready ? QStringLiteral("checkmark") : QStringLiteral("sparkles"), QStringLiteral("Insights"),
                        ready ? QStringLiteral("Ready") : QStringLiteral("Pending")));
    return rows;
}
