#pragma once

#include "platform/TovrinError.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The reply of "api/project-workspace" as the Overview tab reads it. Unlike the lenient
// backend records these are read all or nothing: a required field missing or null, or any
// value of the wrong JSON type at any depth, fails the whole reply. Nothing is written back.

struct WeeklyStatus
{
    std::optional<QString> summary;
    std::optional<QString> milestone;
    std::optional<QString> milestoneDate;
    std::optional<QString> blocker;
};

struct WeeklyComment
{
    QString id;
    QString target;
    QString text;
    QString author;
    std::optional<QString> authorId;
};

struct WeeklyTask
{
    QString id;
    QString title;
    std::optional<QString> status;
    std::optional<QString> assignedMember;
};

struct WeeklyWorkspaceData
{
    std::optional<qint64> revision;
    std::optional<WeeklyStatus> status;
    std::optional<QList<WeeklyComment>> comments;
};

// One passage of a meeting behind a point, a change or an action.
struct WeeklyProgressRef
{
    std::optional<QString> meetingId;
    std::optional<QString> meetingTitle;
    std::optional<QString> occurredAt;
    std::optional<QString> quote;
    std::optional<double> start;
    std::optional<QString> speaker;

    bool operator==(const WeeklyProgressRef &) const = default;
};

inline size_t qHash(const WeeklyProgressRef &r, size_t seed = 0)
{
    const auto part = [](const auto &value) { return value ? qHashMulti(1, *value) : size_t(0); };
    return qHashMulti(seed, part(r.meetingId), part(r.meetingTitle), part(r.occurredAt), part(r.quote), part(r.start),
                      part(r.speaker));
}

struct WeeklyProgressMeeting
{
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> occurredAt;
    std::optional<QString> status;
};

struct WeeklyProgressPoint
{
    std::optional<QString> ref;
    std::optional<QString> kind;
    std::optional<QString> text;
    std::optional<QList<WeeklyProgressRef>> refs;
};

struct WeeklyProgressChange
{
    std::optional<QString> type;
    std::optional<QString> before;
    std::optional<QString> after;
    std::optional<QString> why;
    std::optional<WeeklyProgressRef> ref;
};

struct WeeklyProgressAction
{
    std::optional<QString> ref;
    std::optional<QString> kind;
    std::optional<QString> text;
    std::optional<QString> owner;
    std::optional<QString> dueText;
    std::optional<QString> dueDate;
    std::optional<bool> carried;
    std::optional<QList<WeeklyProgressRef>> refs;
};

struct WeeklyProgressWeek
{
    QString key;
    std::optional<QString> label;
    std::optional<bool> isCurrent;
    std::optional<qint64> number;
    std::optional<qint64> meetingCount;
    std::optional<QList<WeeklyProgressMeeting>> meetings;
    std::optional<QList<WeeklyProgressPoint>> progress;
    std::optional<QList<WeeklyProgressChange>> changes;
    std::optional<QList<WeeklyProgressAction>> next;
    std::optional<QString> updatedAt;
    std::optional<bool> updating;
    std::optional<QStringList> failed;

    QString id() const { return key; }
    // "This week" for the current week, else "Week <number>" (0 when absent).
    QString title() const;
};

struct WeeklyProgressData
{
    std::optional<QList<WeeklyProgressWeek>> weeks;
    std::optional<QString> timeZone;
    std::optional<bool> hasMeetings;
    std::optional<bool> updating;
};

struct WeeklyWorkspaceResponse
{
    WeeklyWorkspaceData workspace;
    std::optional<QList<WeeklyTask>> tasks;
    std::optional<WeeklyProgressData> progress;

    // Reads a whole reply; throws WeeklyReadError when any part of it does not read.
    static WeeklyWorkspaceResponse read(const QByteArray &json);
};

// The reply did not read; the sentence names where.
class WeeklyReadError : public TovrinError
{
public:
    using TovrinError::TovrinError;
};
