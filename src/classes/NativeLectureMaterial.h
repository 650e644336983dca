#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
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

        bool operator==(const Action &) const = default;
    };

    // The material of saved bytes: the top-level object, or empty when there is none.
    static NativeLectureMaterial fromData(const std::optional<QByteArray> &data);

    // A string trimmed of white space; every other value gives "".
    static QString text(const QJsonValue &value);
    QString text(const QString &key) const { return text(raw.value(key)); }

    QList<Section> sections() const;
    // Rows with an empty or repeated id are dropped.
    QList<Action> actions() const;

    bool operator==(const NativeLectureMaterial &) const = default;
};

// The transcript passage to show for a quoted snippet: the first segment whose folded text
// contains the snippet or lies in it, else the trimmed snippet.
QString lectureSourceQuery(const NativeSessionRecord &record, const QString &snippet);
