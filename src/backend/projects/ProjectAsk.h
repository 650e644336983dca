#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

// An ask between two members of a project, as the backend keeps it (a "handoff" record), with
// its people, the files of a reply and the summed-up answer. The readers never fail: a missing
// key or a value of another type reads as empty; callers decide whether a record is usable.

// One person of an ask.
struct ProjectAskPerson
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString email MEMBER email)
public:
    QString id;
    QString name;
    QString email;

    ProjectAskPerson() = default;
    explicit ProjectAskPerson(const QJsonObject &object);

    bool operator==(const ProjectAskPerson &) const = default;
};

// One file of a reply; `path` is the backend's storage path and the key of a download.
struct ProjectAskFile
{
    Q_GADGET
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(qint64 byteCount MEMBER byteCount)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString sizeLabel READ sizeLabel)
public:
    QString path;
    QString name;
    QString kind;
    qint64 byteCount = 0;
    QString text;

    ProjectAskFile() = default;
    explicit ProjectAskFile(const QJsonObject &object);

    // Whole kibibytes with a floor of 1 ("1 KB", "5120 KB"); "" for no size.
    QString sizeLabel() const;
    // The five keys a reply sends back for this file.
    QJsonObject toJson() const;

    bool operator==(const ProjectAskFile &) const = default;
};

// The backend's summary of an answer.
struct ProjectAskResult
{
    Q_GADGET
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QStringList changes MEMBER changes)
    Q_PROPERTY(QString notes MEMBER notes)
    Q_PROPERTY(QStringList links MEMBER links)
    Q_PROPERTY(QString resolution MEMBER resolution)
    Q_PROPERTY(QString remainingQuestion MEMBER remainingQuestion)
    Q_PROPERTY(QString nextMove MEMBER nextMove)
    Q_PROPERTY(QString completedAt MEMBER completedAt)
public:
    QString summary;
    QStringList changes;
    QString notes;
    // Only "http" and "https" links with a host survive the reader.
    QStringList links;
    QList<ProjectAskFile> files;
    QString resolution;
    QString remainingQuestion;
    QString nextMove;
    std::optional<ProjectAskPerson> nextOwner;
    QString completedAt;

    ProjectAskResult() = default;
    explicit ProjectAskResult(const QJsonObject &object);

    bool operator==(const ProjectAskResult &) const = default;
};

struct ProjectAsk
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString requesterId MEMBER requesterId)
    Q_PROPERTY(QString recipientId MEMBER recipientId)
    Q_PROPERTY(QString createdAt MEMBER createdAt)
    Q_PROPERTY(QString updatedAt MEMBER updatedAt)
    Q_PROPERTY(ProjectAskPerson from MEMBER from)
    Q_PROPERTY(ProjectAskPerson to MEMBER to)
    Q_PROPERTY(QString question MEMBER question)
    Q_PROPERTY(QString ask MEMBER ask)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString request MEMBER request)
    Q_PROPERTY(QString deliverable MEMBER deliverable)
    Q_PROPERTY(QStringList sources MEMBER sources)
    Q_PROPERTY(bool limited MEMBER limited)
    Q_PROPERTY(bool draft MEMBER draft)
    Q_PROPERTY(bool pinned MEMBER pinned)
    Q_PROPERTY(bool hasResult READ hasResult)
    Q_PROPERTY(QStringList sourceTitles READ sourceTitles)
public:
    // How the ask stands for the person looking at it.
    enum class Tone { needs, waiting, answered, draft };
    Q_ENUM(Tone)

    struct StatusLine
    {
        QString label;
        Tone tone = Tone::waiting;
        bool operator==(const StatusLine &) const = default;
    };

    QString id;
    QString status;
    QString requesterId;
    QString recipientId;
    QString createdAt;
    QString updatedAt;
    ProjectAskPerson from;
    ProjectAskPerson to;
    QString question;
    QString ask;
    QString title;
    QString request;
    QString deliverable;
    QStringList sources;
    QList<ProjectAskPerson> passedBy;
    bool limited = false;
    std::optional<ProjectAskResult> result;
    bool draft = false;
    bool pinned = false;

    ProjectAsk() = default;
    explicit ProjectAsk(const QJsonObject &object);

    // The status line and tone for the user with this id.
    StatusLine statusFor(const QString &userId) const;
    // The sources trimmed, without empties and without repeats that differ only in case.
    QStringList sourceTitles() const;
    // "From " + the source titles joined by " · ", or the empty text when there are none.
    QString sourcesLine() const;
    bool hasResult() const { return result.has_value(); }

    bool operator==(const ProjectAsk &) const = default;
};

Q_DECLARE_METATYPE(ProjectAskPerson)
Q_DECLARE_METATYPE(ProjectAskFile)
Q_DECLARE_METATYPE(ProjectAskResult)
Q_DECLARE_METATYPE(ProjectAsk)

namespace ProjectAskReading {
// Text of a reply value: text unchanged, numbers in their shortest decimal form (Booleans as 1
// or 0), everything else the empty text.
QString askString(const QJsonValue &value);
// True only for the Boolean true or the number 1.
bool askFlag(const QJsonValue &value);
} // namespace ProjectAskReading
