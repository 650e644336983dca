#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/SessionRowData.h"
#include "sessions/MacSidebarDeleteTarget.h"

#include <QString>
#include <QVariantList>
#include <optional>

// What the session screen's header, its options menu and its details sheet say of a session:
// the live record where there is one, the opening row otherwise. The details sheet reads the
// opening row's own record only.
class SessionDetailHeader
{
public:
    SessionDetailHeader(std::optional<NativeSessionRecord> record, const SessionRowData &row);

    QString title() const;
    // "Lecture" or "Session".
    QString kindLabel() const;
    QString dateText() const;
    QString durationText() const;
    // "<n> topics" for a lecture with study material, else "".
    QString topicsText() const;
    QString optionsLabel() const;
    QString detailsItemTitle() const;
    // "Remove from my list" for a share the user leaves, "Delete <noun>" otherwise; "" without one.
    static QString deleteItemTitle(const std::optional<MacSidebarDeleteTarget> &target);

    QString infoTitle() const;
    // {icon, title, value} rows: created, duration, storage and insights.
    QVariantList infoRows() const;

private:
    bool isLecture() const { return m_record && m_record->isLecture(); }

    std::optional<NativeSessionRecord> m_record;
    const SessionRowData &m_row;
};
