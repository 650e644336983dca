#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

// A lecture's study material as the backend wrote it, read through lenient accessors: bad or
// missing rows give empty values, never an error.
struct NativeLectureMaterial
{
    QJsonObject raw;

    // One notes section.
    struct Section
    {
        QString id;
        QString title;
        QString explanation;
        QStringList examples;
        QString evidence;
        bool checking = false;
        QString kind;
        std::optional<qint64> part;

        bool operator==(const Section &) const = default;
    };

    // One task given in the lecture.
    struct Action
    {
        QString id;
        QString title;
        QString instructions;
        QString kind;
        QString dueText;
        QString evidence;
        bool done = false;
        QString dueDate;
        QString dueTime;
        bool dueConflict = false;

        // Weekday, month and day in the locale's words ("Tue, Mar 4"; the year added outside the
        // current year) and " · " with the short time when the time reads ("9:05 AM"); "" without
        // a usable year-month-day. `now` decides the current year.
        QString dueLabel(const QDateTime &now) const;

        bool operator==(const Action &) const = default;
    };

    // How the notes are arranged: logistics and after-class sections aside, the rest in runs of
    // one part.
    struct Layout
    {
        struct Group
        {
            qint64 id = 0;
            QString title;
            QList<Section> sections; // never empty

            bool operator==(const Group &) const = default;
        };

        bool structured = false;
        QList<Section> logistics;
        QList<Group> groups;
        QList<Section> afterClass;
        QHash<QString, qint64> numbers; // section id -> display number from 1

        std::optional<Section> firstStudy() const;
        bool operator==(const Layout &) const = default;
    };

    // A topic the teacher stressed.
    struct StressedTopic
    {
        QString id;
        QString title;
        QString point;
        QString quote;
        QString section;

        bool operator==(const StressedTopic &) const = default;
    };

    // A question asked in class.
    struct Question
    {
        QString id;
        qint64 index = 0;
        QString question;
        QString answer;
        QString explanation;
        QString kind;
        QString difficulty;
        QString evidence;

        bool operator==(const Question &) const = default;
    };

    // One exam hint, its labelled text taken apart for display.
    struct ExamHint
    {
        enum class Kind { explicitHint, past, guidance, general };

        QString id;
        QString detail;
        QString evidence;
        QString category;
        Kind kind = Kind::general;
        QString title;
        QString body;
        QString question;
        QString preparation;
        QString quote;
        QString section;
        bool needsReview = false;

        ExamHint() = default;
        ExamHint(const QString &id, const QJsonObject &row);
        bool operator==(const ExamHint &) const = default;
    };

    // The material of saved bytes: the top-level object, or empty when there is none.
    static NativeLectureMaterial fromData(const std::optional<QByteArray> &data);

    // A string trimmed of white space; every other value gives "".
    static QString text(const QJsonValue &value);
    QString text(const QString &key) const { return text(raw.value(key)); }

    QList<Section> sections() const;
    // Rows with an empty or repeated id are dropped.
    QList<Action> actions() const;
    Layout layout() const;
    // Rows with a blank title are dropped; ids are not de-duplicated.
    QList<StressedTopic> stressedTopics() const;
    QList<Question> questions(const QString &key) const;
    // One per row of "examHints", ids "exam-hint-<row>".
    QList<ExamHint> examHints() const;

    bool operator==(const NativeLectureMaterial &) const = default;
};

// The transcript passage to show for a quoted snippet: the first segment whose folded text
// contains the snippet or lies in it, else the trimmed snippet.
QString lectureSourceQuery(const NativeSessionRecord &record, const QString &snippet);
