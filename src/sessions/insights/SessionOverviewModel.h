#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "backend/stores/NativeSessionStore.h"

// The rules of a meeting's overview tab and its insight cards. Pure: every text the tab shows
// comes from here, with the record's speaker names already put in.
namespace SessionOverview {

enum class Layout { status, sections, recap };

// One summary line marked as a change.
struct ChangeRow
{
    QString line;
    QString kind;
    bool operator==(const ChangeRow &) const = default;
};

// A line split into a short topic and the change itself; no topic: the whole line untouched.
struct Parts
{
    QString topic;
    QString change;
    bool operator==(const Parts &) const = default;
};

struct Split
{
    QStringList takeaways;
    QList<ChangeRow> changes;
};

Layout layout(const std::optional<NativeSessionRecord> &record);
// The status block shows the error (not the pending spinner) whenever an error is stored.
bool statusIsError(const NativeSessionRecord &record);
QString recapText(const std::optional<NativeSessionRecord> &record);
// Takeaways in summary order, changes in the order the changes were stored.
Split split(const std::optional<NativeSessionRecord> &record);
std::optional<QList<NativeInsightAction>> namedActions(const std::optional<NativeSessionRecord> &record);
Parts parts(const QString &line);
// The lines with characters beyond white space, kept untrimmed.
QStringList resolvedBullets(const QStringList &bullets);
// The first of summary, next step and why that is not empty.
QString actionDetail(const NativeInsightAction &action);
// The accessibility label of a changes row: the non-empty of topic, change and kind.
QString changeLabel(const ChangeRow &row);

} // namespace SessionOverview

// The overview tab of one session: looks the live record up in the session store by id on every
// change of the store (no record found: the tab's no-record state).
class SessionOverviewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NativeSessionStore *sessionStore READ sessionStore WRITE setSessionStore NOTIFY sessionStoreChanged)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY sessionIdChanged)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY contentChanged)
    Q_PROPERTY(Layout layout READ layoutKind NOTIFY contentChanged)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY contentChanged)
    Q_PROPERTY(QString recapText READ recapText NOTIFY contentChanged)
    Q_PROPERTY(QStringList takeaways READ takeaways NOTIFY contentChanged)
    // {topic, change, kind, label}
    Q_PROPERTY(QVariantList changes READ changes NOTIFY contentChanged)
    // {title, detail, owner}
    Q_PROPERTY(QVariantList actions READ actions NOTIFY contentChanged)
    // {title, lines: [{topic, change}]}, only the sections with lines, in their fixed order.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY contentChanged)
public:
    // What the tab shows: the processing status, the sections of changes, or the recap.
    enum class Layout { Status, Sections, Recap };
    Q_ENUM(Layout)

    explicit SessionOverviewModel(QObject *parent = nullptr);
    SessionOverviewModel(NativeSessionStore *store, QString sessionId, QObject *parent = nullptr);

    NativeSessionStore *sessionStore() const { return m_store; }
    void setSessionStore(NativeSessionStore *store);
    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString &id);

    std::optional<NativeSessionRecord> record() const;
    bool hasRecord() const { return record().has_value(); }
    Layout layoutKind() const;
    bool statusIsError() const;
    QString recapText() const { return SessionOverview::recapText(record()); }
    QStringList takeaways() const;
    QVariantList changes() const;
    QVariantList actions() const;
    QVariantList sections() const;

    // {topic, change} of one line (the cards' split), for QML.
    Q_INVOKABLE static QVariantMap lineParts(const QString &line);

signals:
    void sessionStoreChanged();
    void sessionIdChanged();
    void contentChanged();

private:
    QPointer<NativeSessionStore> m_store;
    QString m_sessionId;
};
