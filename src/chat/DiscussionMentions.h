#pragma once

#include "backend/models/NativeDiscussionMessage.h"

#include <QList>
#include <QLocale>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <optional>

// Mentions of people and meetings inside discussion messages, shared by the session and the
// project thread. A mention is written into a body as "@[label](user:id)" or
// "@[label](meeting:id)"; everything else in a body is plain text.

// A person or a meeting offered by the mention picker; identified by "user:" or "meeting:" and
// the id.
struct NativeDiscussionMentionOption
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool isMeeting READ isMeeting CONSTANT)
    Q_PROPERTY(QString shortDate READ shortDate CONSTANT)
public:
    enum class Kind { Person, Meeting };

    Kind kind = Kind::Person;
    NativeDiscussionPerson person;
    NativeDiscussionMeeting meeting;

    static NativeDiscussionMentionOption forPerson(const NativeDiscussionPerson &person);
    static NativeDiscussionMentionOption forMeeting(const NativeDiscussionMeeting &meeting);

    QString id() const;
    QString title() const;
    bool isMeeting() const { return kind == Kind::Meeting; }
    // The meeting's date as the picker shows it; empty for a person.
    QString shortDate() const;

    bool operator==(const NativeDiscussionMentionOption &) const = default;
};

// The mentions picked for a draft: the name inserted after "@" to "user:<id>" or "meeting:<id>".
using DiscussionPickedMentions = QMap<QString, QString>;

struct DiscussionDraftMentions
{
    QList<NativeDiscussionMention> meetings;
    QList<NativeDiscussionMention> people;
    bool operator==(const DiscussionDraftMentions &) const = default;
};

// One run of a drawn message body. Bodies are never handed to a rich-text renderer: a view draws
// these runs as plain text, bold where asked, and as a link where one is set.
struct DiscussionBodyRun
{
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(bool bold MEMBER bold CONSTANT)
    Q_PROPERTY(QString link READ linkText CONSTANT)
public:
    QString text;
    bool bold = false;
    QUrl link;

    QString linkText() const { return link.isEmpty() ? QString() : link.toString(QUrl::FullyEncoded); }
    bool operator==(const DiscussionBodyRun &) const = default;
};

// At most 6 matching people followed by at most 6 matching meetings, in input order. The query
// is lowercased only; a person matches on the name or an alias, never the id.
QList<NativeDiscussionMentionOption> discussionMentionOptions(const QString &query,
                                                              const QList<NativeDiscussionPerson> &people,
                                                              const QList<NativeDiscussionMeeting> &meetings);

// The body to post: every picked name still in the draft as "@name" becomes a mention link.
// Longer names go first, so a picked "Ann" never breaks a picked "Anna".
QString discussionOutgoingBody(const QString &draft, const DiscussionPickedMentions &picked);

// The meetings and people of the picked names still in the draft, for the message shown while
// it is being sent.
DiscussionDraftMentions discussionDraftMentions(const QString &draft, const DiscussionPickedMentions &picked);

// The runs a message body is drawn from. Shown names come from the message's own mention lists;
// only meetings link.
QList<DiscussionBodyRun> discussionBodyRuns(const NativeDiscussionMessage &message);

// "tovrin-meeting://open?id=" and the percent-encoded meeting id; empty when that is no valid URL.
QUrl discussionMeetingLink(const QString &meetingId);

// The meeting id a "tovrin-meeting" link opens: the value of its first query item "id" (which
// may be empty). None for another scheme, no such item, or an item without a value.
std::optional<QString> discussionMeetingLinkId(const QUrl &link);

// Abbreviated month, day and year in the locale, in the local time zone; "" for an unreadable date.
QString discussionShortDate(const QString &isoDate, const QLocale &locale = QLocale::system());

// The mention being typed at the end of the draft (without its "@"), only while the composer
// has focus: an "@" at the start or after white space, followed by at most 60 characters
// without a line break or another "@".
std::optional<QString> discussionMentionQuery(const QString &draft, bool composerFocused);

// Puts a picked option into the draft: the "@" and query at its end become "@", the cleaned
// title and one blank, and the title is recorded in the picked map. False when the draft ends
// in no "@" query (nothing changes).
bool discussionChooseMention(QString &draft, DiscussionPickedMentions &picked,
                             const NativeDiscussionMentionOption &option);

Q_DECLARE_METATYPE(NativeDiscussionMentionOption)
Q_DECLARE_METATYPE(DiscussionBodyRun)
