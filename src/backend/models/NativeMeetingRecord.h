#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QTimeZone>
#include <optional>

// One meeting of the user's connected calendars.
struct NativeMeetingRecord
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString startsAt MEMBER startsAt)
    Q_PROPERTY(QString endsAt MEMBER endsAt)
    Q_PROPERTY(QString location MEMBER location)
    Q_PROPERTY(QString projectId MEMBER projectId)
    Q_PROPERTY(QString projectName MEMBER projectName)
    Q_PROPERTY(QString source MEMBER source)
    Q_PROPERTY(QString sourceEmail MEMBER sourceEmail)
    Q_PROPERTY(QString notes MEMBER notes)
public:
    QString id;
    QString title;
    QString startsAt;
    QString endsAt;
    QString location;
    QString projectId;
    QString projectName;
    QString source;
    QString sourceEmail;
    QString notes;

    // The start, else the end, else the distant future.
    QDateTime sortDate() const;
    // "MMM d, h:mm a" in the user's locale and time zone; "No date" when the text is no time.
    static QString formatDateTime(const QString &time, const QLocale &locale = QLocale::system(),
                                  const QTimeZone &zone = QTimeZone::systemTimeZone());

    QJsonObject toStored() const;
    static std::optional<NativeMeetingRecord> fromStored(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const NativeMeetingRecord &) const = default;
};

inline size_t qHash(const NativeMeetingRecord &m, size_t seed = 0)
{
    return qHashMulti(seed, m.id, m.title, m.startsAt, m.endsAt, m.location, m.projectId, m.projectName, m.source,
                      m.sourceEmail, m.notes);
}

Q_DECLARE_METATYPE(NativeMeetingRecord)
