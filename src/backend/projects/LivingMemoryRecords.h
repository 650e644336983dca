#pragma once

#include "platform/TovrinError.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <optional>

// A project's living memory: what it has settled or still has open, with a summary snapshot
// and the viewer's rights. Read all or nothing, like the weekly workspace. No request of the
// application loads it yet: the records and their card wait for a screen.

struct LivingMemoryReplacement
{
    QString title;
    std::optional<QString> reason;
};

struct LivingMemoryListItem
{
    QString id;
    QString title;
    std::optional<QString> text;
    std::optional<QString> reason;
    std::optional<QString> owner;
    std::optional<QString> effectiveAt; // "effectiveAt" here, "effective_at" in an entry
    std::optional<QString> status;
    std::optional<LivingMemoryReplacement> replacedBy;
};

struct LivingMemorySnapshot
{
    std::optional<QString> goal;
    std::optional<QString> narrative;
    std::optional<QString> nextFocus;
    std::optional<qint64> version;
    std::optional<QString> generatedAt;
    std::optional<QList<LivingMemoryListItem>> activeDecisions;
    std::optional<QList<LivingMemoryListItem>> openQuestions;
    std::optional<QList<LivingMemoryListItem>> risks;
    std::optional<QList<LivingMemoryListItem>> commitments;
    std::optional<QList<LivingMemoryListItem>> recentChanges;
};

struct LivingMemoryEvidence
{
    std::optional<QString> sourceType;
    std::optional<QString> sourceId;
    std::optional<QString> sourceTitle;
    std::optional<QString> quote;
    std::optional<bool> verified;
};

struct LivingMemoryAccess
{
    std::optional<bool> canEdit;
    std::optional<bool> isAdmin;
};

struct LivingMemoryEntry
{
    // The JSON keys, in the record's order.
    struct CodingKeys
    {
        static QStringList all();
    };

    QString id;
    QString kind;
    QString title;
    QString text;
    QString reason;
    QString status;
    std::optional<QString> effectiveAt;
    std::optional<QString> supersedesId;
    std::optional<QString> supersededById;
    std::optional<bool> editedByHuman;
    std::optional<bool> pinned;
    std::optional<QString> owner;
    std::optional<double> confidence;
    std::optional<LivingMemoryEvidence> evidence;
    std::optional<QString> author;

    // "Decision", "Change", "Open question", "Risk", "Commitment", else "Fact".
    QString kindLabel() const;
    // "active" and "reopened" are current; every other status, the empty one included, is not.
    bool isCurrent() const;
    // The values the entry card draws, with the replacing entry looked up in `all`.
    QVariantMap cardValues(const QList<LivingMemoryEntry> &all) const;
};

struct LivingMemoryResponse
{
    std::optional<LivingMemorySnapshot> snapshot;
    std::optional<QList<LivingMemoryEntry>> entries;
    std::optional<qint64> pending;
    std::optional<LivingMemoryAccess> access;

    // Reads a whole reply; throws LivingMemoryReadError when any part does not read.
    static LivingMemoryResponse read(const QByteArray &json);
};

class LivingMemoryReadError : public TovrinError
{
public:
    using TovrinError::TovrinError;
};

// The colour of a kind's badge: the kind's own, or the secondary text colour (invalid here).
namespace LivingMemoryKind {
// Red, green and blue of a known kind; none for the others.
std::optional<std::array<double, 3>> tint(const QString &kind);
} // namespace LivingMemoryKind

// Where a loaded living memory is to be held for a screen. Nothing creates or fills it yet.
class ProjectLivingMemoryModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY changed)
    Q_PROPERTY(bool hasResponse READ hasResponse NOTIFY changed)

public:
    using QObject::QObject;

    const std::optional<LivingMemoryResponse> &response() const { return m_response; }
    bool hasResponse() const { return m_response.has_value(); }
    bool busy() const { return m_busy; }
    QString message() const { return m_message; }
    bool unavailable() const { return m_unavailable; }

    // A loader's outcome: a reply (which marks the model loaded) or a failure text.
    void setResponse(LivingMemoryResponse response);
    void setFailure(const QString &message, bool unavailable);
    void setBusy(bool busy);
    bool loaded() const { return m_loaded; }

signals:
    void changed();

private:
    std::optional<LivingMemoryResponse> m_response;
    bool m_busy = false;
    QString m_message;
    bool m_unavailable = false;
    bool m_loaded = false;
};
