/*
 * Turns the JSON reply into the header's plain structs in one pass down the tree.
 * WeeklyWorkspaceResponse::read opens the document and asks the top reader for each part. Every
 * nested object or list gets a small function that receives a reader for that object and returns
 * one struct, so the nesting of the lambdas follows the nesting of the JSON. The accessor chosen
 * for a field decides whether its absence is tolerated: the required ones fill plain members, the
 * others fill std::optional members.
 */
#include "backend/projects/WeeklyWorkspaceRecords.h"

#include "backend/projects/StrictJsonReader.h"


namespace {

using Reader = StrictJsonReader<WeeklyReadError>;

WeeklyProgressRef readRef(const Reader &r)
{
    // The values are matched to the members of WeeklyProgressRef by position. Five of the six are
    // optional strings, so swapping two of them here or in the struct still compiles and silently
    // mixes up the fields.
    return {r.text(QStringLiteral("meetingId")), r.text(QStringLiteral("meetingTitle")),
            r.text(QStringLiteral("occurredAt")), r.text(QStringLiteral("quote")),
            r.number(QStringLiteral("start")),       r.text(QStringLiteral("speaker"))};
}

WeeklyProgressWeek readWeek(const Reader &r)
{
    WeeklyProgressWeek week;
    // The key is the one field a week cannot do without: id() returns it, and its member is a
    // plain QString with no way to say "absent".
    week.key = r.requiredText(QStringLiteral("key"));
    week.label = r.text(QStringLiteral("label"));
    week.isCurrent = r.flag(QStringLiteral("isCurrent"));
    week.number = r.integer(QStringLiteral("number"));
    week.meetingCount = r.integer(QStringLiteral("meetingCount"));
    week.meetings = r.records<WeeklyProgressMeeting>(QStringLiteral("meetings"), [](const Reader &m) {
        return WeeklyProgressMeeting{m.text(QStringLiteral("id")), m.text(QStringLiteral("title")),
                                     m.text(QStringLiteral("occurredAt")), m.text(QStringLiteral("status"))};
    });
    week.progress = r.records<WeeklyProgressPoint>(QStringLiteral("progress"), [](const Reader &p) {
        return WeeklyProgressPoint{p.text(QStringLiteral("ref")), p.text(QStringLiteral("kind")),
                                   p.text(QStringLiteral("text")),
                                   p.records<WeeklyProgressRef>(QStringLiteral("refs"), readRef)};
    });
    week.changes = r.records<WeeklyProgressChange>(QStringLiteral("changes"), [](const Reader &c) {
        return WeeklyProgressChange{c.text(QStringLiteral("type")), c.text(QStringLiteral("before")),
                                    c.text(QStringLiteral("after")), c.text(QStringLiteral("why")),
                                    c.record<WeeklyProgressRef>(QStringLiteral("ref"), readRef)};
    });
    week.next = r.records<WeeklyProgressAction>(QStringLiteral("next"), [](const Reader &a) {
        // Filled member by member, so the order of these lines need not follow the declaration,
        // unlike the positional lists above.
        WeeklyProgressAction action;
        action.ref = a.text(QStringLiteral("ref"));
        action.kind = a.text(QStringLiteral("kind"));
        action.text = a.text(QStringLiteral("text"));
        action.owner = a.text(QStringLiteral("owner"));
        action.dueText = a.text(QStringLiteral("dueText"));
        action.dueDate = a.text(QStringLiteral("dueDate"));
        action.carried = a.flag(QStringLiteral("carried"));
        action.refs = a.records<WeeklyProgressRef>(QStringLiteral("refs"), readRef);
        return action;
    });
    week.updatedAt = r.text(QStringLiteral("updatedAt"));
    week.updating = r.flag(QStringLiteral("updating"));
    week.failed = r.texts(QStringLiteral("failed"));
    return week;
}

} // namespace

QString WeeklyProgressWeek::title() const
{
    // An absent flag counts as not current, and the current week hides its number: isCurrent true
    // with number 7 gives "This week", isCurrent absent with number 7 gives "Week 7".
    if (isCurrent.value_or(false))
        return QStringLiteral("This week");
    return QStringLiteral("Week %1").arg(number.value_or(0));
}

WeeklyWorkspaceResponse WeeklyWorkspaceResponse::read(const QByteArray &json)
{
    const Reader top = Reader::document(json);

    WeeklyWorkspaceResponse response;
    // The inner record call is evaluated first and yields an optional; required then takes the
    // value out of it, because the workspace member is not optional. A wrong type inside the
    // workspace therefore surfaces before its absence is judged.
    response.workspace = top.required(QStringLiteral("workspace"),
                                      top.record<WeeklyWorkspaceData>(QStringLiteral("workspace"), [](const Reader &w) {
        WeeklyWorkspaceData data;
        data.revision = w.integer(QStringLiteral("revision"));
        data.status = w.record<WeeklyStatus>(QStringLiteral("status"), [](const Reader &s) {
            return WeeklyStatus{s.text(QStringLiteral("summary")), s.text(QStringLiteral("milestone")),
                                s.text(QStringLiteral("milestoneDate")), s.text(QStringLiteral("blocker"))};
        });
        data.comments = w.records<WeeklyComment>(QStringLiteral("comments"), [](const Reader &c) {
            return WeeklyComment{c.requiredText(QStringLiteral("id")), c.requiredText(QStringLiteral("target")),
                                 c.requiredText(QStringLiteral("text")), c.requiredText(QStringLiteral("author")),
                                 c.text(QStringLiteral("authorId"))};
        });
        return data;
    }));
    // Tasks and progress stay optional, so a reply without them still reads, and a caller must
    // test them before use.
    response.tasks = top.records<WeeklyTask>(QStringLiteral("tasks"), [](const Reader &t) {
        return WeeklyTask{t.requiredText(QStringLiteral("id")), t.requiredText(QStringLiteral("title")),
                          t.text(QStringLiteral("status")), t.text(QStringLiteral("assignedMember"))};
    });
    response.progress = top.record<WeeklyProgressData>(QStringLiteral("progress"), [](const Reader &p) {
        return WeeklyProgressData{p.records<WeeklyProgressWeek>(QStringLiteral("weeks"), readWeek),
                                  p.text(QStringLiteral("timeZone")), p.flag(QStringLiteral("hasMeetings")),
                                  p.flag(QStringLiteral("updating"))};
    });
    return response;
}
