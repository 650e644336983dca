#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#include <optional>

// A link to one project or session of the signed-in user, from a web page, an e-mail or the
// notification inbox.
struct TovrinLinkTarget
{
    Q_GADGET
    Q_PROPERTY(QString kind READ kindName)
    Q_PROPERTY(QString itemId MEMBER itemId)
    Q_PROPERTY(QString ownerUserId MEMBER ownerUserId)
    Q_PROPERTY(QString tab MEMBER tab)
    Q_PROPERTY(QString notificationId MEMBER notificationId)
    Q_PROPERTY(QString invite MEMBER invite)
    Q_PROPERTY(QString id READ id)
public:
    enum class Kind { project, session };

    Kind kind = Kind::session;
    QString itemId;
    QString ownerUserId;
    QString tab;
    QString notificationId;
    QString invite;

    QString kindName() const { return kind == Kind::project ? QStringLiteral("project") : QStringLiteral("session"); }
    // Two links to the same item are the same link whatever their tab.
    QString id() const { return kindName() + QLatin1Char('-') + itemId; }

    // No target when the URL is not a deep link. webHost: the host of the web application
    // accepted for https links (empty: the configured one).
    static std::optional<TovrinLinkTarget> fromURL(const QUrl &url, const QString &webHost = {});
    // The configured host of the web application.
    static QString webApplicationHost();

    bool operator==(const TovrinLinkTarget &) const = default;
};

// Holds the one link waiting to be opened, and the sentence shown when a link cannot be opened.
class TovrinLinkInbox : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY targetChanged)
    Q_PROPERTY(TovrinLinkTarget target READ targetValue NOTIFY targetChanged)
    Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY noticeChanged)
public:
    // No default: QML would build its own instance of a default-constructible singleton
    // instead of taking shared().
    explicit TovrinLinkInbox(QObject *parent) : QObject(parent) {}
    // The inbox the composition root registered (for src/app and the QML singleton); without one
    // (a test with no composition root) one is made on first use.
    static TovrinLinkInbox &shared();
    // Registers the application's inbox; nullptr withdraws it.
    static void setShared(TovrinLinkInbox *inbox);
    static TovrinLinkInbox *create(QQmlEngine *, QJSEngine *);

    const std::optional<TovrinLinkTarget> &target() const { return m_target; }
    bool hasTarget() const { return m_target.has_value(); }
    TovrinLinkTarget targetValue() const { return m_target.value_or(TovrinLinkTarget{}); }
    QString notice() const { return m_notice; }

    // Publishes the URL when it is a deep link; any other URL is ignored. Answers whether it was one.
    Q_INVOKABLE bool open(const QUrl &url, const QString &notificationId = {});
    Q_INVOKABLE void clearTarget();
    void setNotice(const QString &notice);

signals:
    void targetChanged();
    void noticeChanged();

private:
    std::optional<TovrinLinkTarget> m_target;
    QString m_notice;
};
