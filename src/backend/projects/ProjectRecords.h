#pragma once

#include "backend/models/NativeChatMessageRecord.h"
#include "backend/models/ProjectCloudTimelineItem.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

// The plain values of the projects model. Texts are empty, never absent, when the rows had no
// value; lists are empty, never absent. The store keeps raw rows and rebuilds these from them.

// One recorded contribution to a task.
struct NativeContributionRecord
{
    QString id;
    QString title;
    QString member;
    QString memberId;
    QString completedAt;
    QString date;
    QString week;

    // One entry of a task's contribution history: none without an "id" text or without a
    // completion time that reads as an internet date-time (NativeContribution.cpp).
    static std::optional<NativeContributionRecord> fromDictionary(const QJsonObject &entry);

    bool operator==(const NativeContributionRecord &) const = default;
};

// One task of a project, or one personal deadline task.
struct ProjectCloudTask
{
    QString id;
    QString title;
    QString owner;
    QString status;
    QString dueLabel;
    QString dueAt;
    QString dueDate;
    QString duePrecision;
    QString projectId;
    QString ownerUserId;
    QString assignedEmail;
    QString assignedUserId;
    QString createdByUserId;
    QString createdByEmail;
    QString source;
    QString sourceSessionId;
    QString sourceSessionTitle;
    QString sourceSessionDate;
    QString dueText;
    QString createdAt;
    QString updatedAt;
    QList<NativeContributionRecord> contributionHistory;
    QString completedAt;
    QString overviewStepRef;
    QString contributionVersion;

    // "done", "completed" or "closed", whatever the case and surrounding blanks.
    bool isDone() const;

    bool operator==(const ProjectCloudTask &) const = default;
};

// One member of a project. E-mails are kept as given; comparisons ignore case.
struct ProjectCloudMember
{
    QString id;
    QString name;
    QString email;
    QString role;
    QString status;
    QString memberUserId;

    bool operator==(const ProjectCloudMember &) const = default;
};

// One file of a project.
struct ProjectCloudFile
{
    QString id;
    QString name;
    QString type;
    QString detail;
    QString contributorUserId;
    QString storagePath;

    bool operator==(const ProjectCloudFile &) const = default;
};

// The full content of one project.
struct ProjectCloudSnapshot
{
    QString id;
    QString ownerUserId;
    QString workspaceId;
    QString name;
    QString currentGoal;
    QString createdAt;
    QString updatedAt;
    QString updatedDisplay;
    QList<ProjectCloudTimelineItem> sessions;
    QList<ProjectCloudFile> files;
    QList<ProjectCloudMember> members;
    QList<ProjectCloudTask> tasks;
    QList<ProjectCloudTimelineItem> meetings;
    QStringList memory;
    QStringList decisions;
    QStringList openQuestions;
    QStringList nextSteps;
    QStringList evolution;
    QList<ProjectCloudTimelineItem> dataTimeline;
    QList<ProjectCloudTimelineItem> fileTimelineData;
    QList<NativeChatMessageRecord> chatHistory;
    QString viewerRole;
    bool viewerIsAdmin = false;
    bool viewerCanEdit = false;
    QString contentLanguage;

    // Tasks whose status, lower-cased but not trimmed, is neither "done" nor "completed".
    int openTaskCount() const;
    // The goal, else the first memory line, else the first evolution line, else "No overview yet".
    QString summaryText() const;
    // The stored timeline; else files, sessions and meetings; else up to eight memory lines.
    QList<ProjectCloudTimelineItem> timelineItems() const;
    // Whether the signed-in user may remove an item that the contributor added.
    bool canRemove(const QString &contributor, const QString &userId) const;

    bool operator==(const ProjectCloudSnapshot &) const = default;
};

// What the server confirmed of one invitation.
struct ProjectInviteResult
{
    // Always present when the invitation succeeded.
    std::optional<ProjectCloudMember> member;
    QString inviteWarning;
    QString notice;
};

// One project of every list of projects.
struct ProjectRowData
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString projectType MEMBER projectType)
    Q_PROPERTY(bool isClass READ isClass)
public:
    enum class Tint { lime, pink, blue };

    QString id;
    QString title;
    QString subtitle;
    QString icon;
    Tint tint = Tint::lime;
    std::optional<ProjectCloudSnapshot> cloud;
    // "class_series" marks a class; any other text is a project.
    QString projectType;

    bool isClass() const { return projectType == QLatin1String("class_series"); }

    bool operator==(const ProjectRowData &) const = default;
};

Q_DECLARE_METATYPE(ProjectRowData)
