/*
 * Keeps pending slide requests by lecture, announces them through the notices, and decides who may
 * manage a lecture's materials. A tapped link reaches LectureSlideViewer::forward, which fills in
 * a missing owner and calls openSlide; that stores the request and then posts two notices. Whoever
 * handles them collects the request with takeSlide, and may hand it back with restoreSlide. The
 * pending map is the shared state, so it has to be filled before the notices go out.
 */
#include "classes/MacLectureMaterials.h"

#include "backend/AccountSession.h"
#include "design/NotificationCenter.h"

#include <QJSEngine>
#include <QUuid>
#include <QtQml/qqml.h>

MacLectureMaterials::MacLectureMaterials(NotificationCenter &notices, AccountSession *account, QObject *parent)
    : QObject(parent), m_notices(notices), m_account(account)
{
    // A request of a lecture of the previous account has nowhere to go.
    AccountSession::forgetOnUserChange(nullptr, account, this, [this] { forgetAccount(); });
}

void MacLectureMaterials::openSlide(const LectureSlideLink &link)
{
    MacSlideRequest request;
    request.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    request.documentId = link.documentId;
    request.page = link.page;
    // Stored before the notices because a listener may call hasSlide or takeSlide while they are
    // being delivered. An older request for the same lecture is replaced.
    m_pending.insert(link.sessionId, request);
    emit m_notices.showLectureMaterials(link.sessionId);
    emit m_notices.openLectureSlide(link.sessionId);
}

void MacLectureMaterials::openSlide(const QString &sessionId, const QString &documentId, qint64 page)
{
    LectureSlideLink link;
    link.sessionId = sessionId;
    link.documentId = documentId;
    link.page = page;
    openSlide(link);
}

bool MacLectureMaterials::hasSlide(const QString &sessionId) const
{
    return m_pending.contains(sessionId);
}

MacSlideRequest MacLectureMaterials::takeSlide(const QString &sessionId)
{
    return m_pending.take(sessionId);
}

void MacLectureMaterials::restoreSlide(const MacSlideRequest &request, const QString &sessionId)
{
    if (!request.valid() || m_pending.contains(sessionId))
        return; // a newer request came in meanwhile
    m_pending.insert(sessionId, request);
}

bool MacLectureMaterials::canManage(const NativeSessionRecord &record, const QString &profileId)
{
    const QString owner = record.ownerUserId.trimmed();
    // The record's owner is trimmed before the comparison, the profile id is not. With nobody
    // signed in the id is empty, so a record that has an owner is refused.
    if (!owner.isEmpty())
        return owner == profileId;
    return !record.sharedSession && !record.sharedWithMe && record.shareStatus.trimmed().isEmpty();
}

bool MacLectureMaterials::canManage(const NativeSessionRecord &record) const
{
    return canManage(record, m_account ? m_account->userId() : QString());
}

// Forwarder

LectureSlideViewer::LectureSlideViewer(QObject *parent) : QObject(parent) {}

LectureSlideViewer::LectureSlideViewer(MacLectureMaterials *materials, OwnerLookup owner, QObject *parent)
    : QObject(parent), m_owner(std::move(owner))
{
    setMaterials(materials);
}

void LectureSlideViewer::setMaterials(MacLectureMaterials *materials)
{
    if (m_materials == materials)
        return;
    // The old connection goes first; otherwise links from the previous notices would still reach
    // forward. On the first call the handle is empty and this does nothing.
    disconnect(m_listening);
    m_materials = materials;
    // The links arrive at the same notices the requests post to.
    if (materials)
        m_listening = connect(&materials->notices(), &NotificationCenter::lectureSlideLinkTapped, this,
                              &LectureSlideViewer::forward);
    emit materialsChanged();
}

void LectureSlideViewer::setOwnerOf(const QJSValue &function)
{
    m_ownerOfScript = function;
    if (function.isCallable()) {
        m_owner = [this](const QString &sessionId) {
            // The script is read from the member at call time. A result that is not a string, such
            // as undefined or an error object, counts as an unknown owner.
            QJSValue callable = m_ownerOfScript;
            const QJSValue result = callable.call({QJSValue(sessionId)});
            return result.isString() ? result.toString() : QString();
        };
    } else {
        m_owner = {};
    }
    emit ownerOfChanged();
}

void LectureSlideViewer::forward(const LectureSlideLink &link)
{
    if (!m_materials)
        return;
    // Works on a copy, so the link passed in stays unchanged. An owner already in the link wins
    // over the lookup.
    LectureSlideLink filled = link;
    if (filled.ownerUserId.isEmpty() && m_owner)
        filled.ownerUserId = m_owner(filled.sessionId);
    m_materials->openSlide(filled);
}
