#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// One action item of a meeting's insights.
struct NativeInsightAction
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QString owner MEMBER owner)
    Q_PROPERTY(QString priority MEMBER priority)
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString nextStep MEMBER nextStep)
    Q_PROPERTY(QString why MEMBER why)
    Q_PROPERTY(QString evidence MEMBER evidence)
    Q_PROPERTY(QString id READ id)
public:
    QString title;
    QString summary;
    QString owner;
    QString priority;
    QString category;
    QString status;
    QString nextStep;
    QString why;
    QString evidence;

    // "title|summary|nextStep".
    QString id() const;
    // The form sent back to the backend: the next step under "next_step" and "nextStep".
    QJsonObject dictionary() const;
    QJsonObject toStored() const;
    static std::optional<NativeInsightAction> fromStored(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const NativeInsightAction &) const = default;
};

size_t qHash(const NativeInsightAction &action, size_t seed = 0);

// Action items from the insights' "actions" value (texts or objects); never fails.
QList<NativeInsightAction> nativeActionArray(const QJsonValue &value);
// The owner text, empty when it names nobody in particular ("team", "TBD", "n/a", ...).
QString nativeActionOwner(const QJsonValue &value);

Q_DECLARE_METATYPE(NativeInsightAction)
