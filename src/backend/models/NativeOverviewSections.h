#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <optional>

// The at-a-glance lists of a meeting overview.
struct NativeOverviewSections
{
    Q_GADGET
    Q_PROPERTY(QStringList ideas MEMBER ideas)
    Q_PROPERTY(QStringList planChanges MEMBER planChanges)
    Q_PROPERTY(QStringList updates MEMBER updates)
public:
    QStringList ideas;
    QStringList planChanges;
    QStringList updates;

    // From the insights' "overviewSections" value: nothing unless it is an object with at least
    // one of the three keys holding an array.
    static std::optional<NativeOverviewSections> fromBackend(const QJsonValue &value);
    QJsonObject dictionary() const;
    QJsonObject toStored() const { return dictionary(); }
    static std::optional<NativeOverviewSections> fromStored(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const NativeOverviewSections &) const = default;
};

// A mark on one summary line: which line (from 0) and what kind of change.
struct NativeSummaryChange
{
    Q_GADGET
    Q_PROPERTY(qint64 index MEMBER index)
    Q_PROPERTY(QString kind MEMBER kind)
public:
    qint64 index = 0;
    QString kind; // "New direction", "Added" or "To think about"

    QJsonObject toStored() const;
    static std::optional<NativeSummaryChange> fromStored(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const NativeSummaryChange &) const = default;
};

size_t qHash(const NativeOverviewSections &sections, size_t seed = 0);
size_t qHash(const NativeSummaryChange &change, size_t seed = 0);

// Summary changes from the insights' "summaryChanges" value, for `count` summary lines.
QList<NativeSummaryChange> nativeSummaryChanges(const QJsonValue &value, qsizetype count);

Q_DECLARE_METATYPE(NativeOverviewSections)
Q_DECLARE_METATYPE(NativeSummaryChange)
