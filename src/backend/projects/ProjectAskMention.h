#pragma once

#include "backend/projects/ProjectAsk.h"
#include "backend/projects/ProjectRecords.h"

#include <QList>
#include <QMetaType>
#include <QString>

// A member of a project who can be asked, the signed-in user marked.
struct ProjectAskMember
{
    Q_GADGET
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(bool isYou MEMBER isYou)
public:
    QString name;
    // As in the project's member row: not trimmed, case kept.
    QString email;
    bool isYou = false;

    // The e-mail lower-cased, else the name.
    QString id() const;

    // The basic test of one member row: not removed or revoked, not a read-only role, an
    // e-mail, and the owner, the user's own row or a row naming an account.
    static bool canBeAsked(const ProjectCloudMember &member);
    // Whether a member row was removed or revoked.
    static bool isRemoved(const ProjectCloudMember &member);
    // The id of the member an ask is addressed to (the user's own record skipped), else the
    // ask's recipient e-mail lower-cased, else the recipient's name.
    static QString currentId(const ProjectAsk &ask, const QList<ProjectAskMember> &members);

    bool operator==(const ProjectAskMember &) const = default;
};

Q_DECLARE_METATYPE(ProjectAskMember)

// Who a question typed in the project's Ask chat is meant for.
struct ProjectAskMention
{
    enum class Kind {
        one,      // exactly one teammate: `candidates` holds it
        many,     // several teammates fit equally well: `label` and two or more `candidates`
        unknown,  // starts with "@" but names nobody in the project: `label`
        none,     // an ordinary question for the assistant
        yourself, // names only the signed-in user
    };

    Kind kind = Kind::none;
    QString label;
    QList<ProjectAskMember> candidates;

    // The one teammate of a `one` result.
    ProjectAskMember member() const { return candidates.value(0); }

    static ProjectAskMention one(const ProjectAskMember &member) { return {Kind::one, {}, {member}}; }
    static ProjectAskMention many(const QString &label, const QList<ProjectAskMember> &candidates)
    {
        return {Kind::many, label, candidates};
    }
    static ProjectAskMention unknown(const QString &label) { return {Kind::unknown, label, {}}; }
    static ProjectAskMention none() { return {Kind::none, {}, {}}; }
    static ProjectAskMention yourself() { return {Kind::yourself, {}, {}}; }

    // Reads the mention at the very start of the text against the askable members of its
    // project: the longest fitting alias wins; a tie between teammates is `many`; a tie between
    // the user and one teammate goes to the teammate. The older "@tovrin, ask <name> to ..."
    // phrase is read as a mention of that name.
    static ProjectAskMention find(const QString &text, const QList<ProjectAskMember> &members);

    bool operator==(const ProjectAskMention &) const = default;
};
