#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "design/LectureSlideLink.h"

#include <QHash>
#include <QJSValue>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AccountSession;
class NotificationCenter;

// A wish to show one page of one material in a lecture's side panel. Each request has its own
// id, so asking twice for the same page turns the reader back to it.
struct MacSlideRequest
{
    Q_GADGET
    QML_VALUE_TYPE(macSlideRequest)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString documentId MEMBER documentId)
    Q_PROPERTY(qint64 page MEMBER page)
    Q_PROPERTY(bool valid READ valid)
public:
    QString id;
    QString documentId;
    qint64 page = 1;
    bool valid() const { return !id.isEmpty(); }
    bool operator==(const MacSlideRequest &) const = default;
};

// The pending slide request of each lecture and the rule of who manages a lecture's materials.
// openSlide keeps one request per lecture and then posts, in this order, "show the materials"
// and "open the slide" for the lecture (NotificationCenter), delivered at once; the lecture's
// materials panel takes the request on the second, or when it comes on screen. Main thread only;
// the requests are forgotten when the account ends.
class MacLectureMaterials : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the lecture materials requests.")
public:
    MacLectureMaterials(NotificationCenter &notices, AccountSession *account, QObject *parent = nullptr);

    void openSlide(const LectureSlideLink &link);
    Q_INVOKABLE void openSlide(const QString &sessionId, const QString &documentId, qint64 page);
    Q_INVOKABLE bool hasSlide(const QString &sessionId) const;
    // Removes and returns the lecture's pending request; an invalid request when none waits.
    Q_INVOKABLE MacSlideRequest takeSlide(const QString &sessionId);
    // Puts back a request the panel could not use, unless a newer one came in meanwhile.
    Q_INVOKABLE void restoreSlide(const MacSlideRequest &request, const QString &sessionId);

    // The signed-in user may add and remove the lecture's materials: the owner id, when there is
    // one, is the user's; a record without an owner is the user's own unless it is shared.
    static bool canManage(const NativeSessionRecord &record, const QString &profileId);
    bool canManage(const NativeSessionRecord &record) const;
    Q_INVOKABLE bool canManageSession(const NativeSessionRecord &record) const { return canManage(record); }

    // The account ended.
    void forgetAccount() { m_pending.clear(); }
    NotificationCenter &notices() const { return m_notices; }

private:
    NotificationCenter &m_notices;
    QPointer<AccountSession> m_account;
    QHash<QString, MacSlideRequest> m_pending;
};

// Forwards every activated slide link to the lecture materials requests, filling an empty owner
// from the screen it is attached to. The session screen and the class page each keep one while
// they are shown.
class LectureSlideViewer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The requests the links go to.
    Q_PROPERTY(MacLectureMaterials *materials READ materials WRITE setMaterials NOTIFY materialsChanged)
    // function (sessionId) -> owner user id of that lecture, "" when unknown.
    Q_PROPERTY(QJSValue ownerOf READ ownerOf WRITE setOwnerOf NOTIFY ownerOfChanged)
public:
    using OwnerLookup = std::function<QString(const QString &sessionId)>;
    explicit LectureSlideViewer(QObject *parent = nullptr);
    // Listens to the slide links of the requests' notices.
    LectureSlideViewer(MacLectureMaterials *materials, OwnerLookup owner, QObject *parent = nullptr);

    MacLectureMaterials *materials() const { return m_materials; }
    void setMaterials(MacLectureMaterials *materials);
    QJSValue ownerOf() const { return m_ownerOfScript; }
    void setOwnerOf(const QJSValue &function);

    void forward(const LectureSlideLink &link);

signals:
    void materialsChanged();
    void ownerOfChanged();

private:
    QPointer<MacLectureMaterials> m_materials;
    QMetaObject::Connection m_listening;
    OwnerLookup m_owner;
    QJSValue m_ownerOfScript;
};

Q_DECLARE_METATYPE(MacSlideRequest)
