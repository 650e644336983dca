/*
 * Looks up a lecture's flashcards or practice model by session id and builds it on a miss, giving
 * it the registry's account and a newly made set of services. The constructor ties the registry to
 * the account session, so a change of user runs forgetAccount(), which tells the old models first
 * and then drops them from the maps. Later requests miss and build again.
 */
#include "classes/LectureStudyRegistry.h"

#include "backend/AccountSession.h"
#include "backend/classes/ClassesClient.h"

#include <QQmlEngine>

LectureStudyRegistry::LectureStudyRegistry(ClassesClient *client, Factory services, QObject *parent)
    : QObject(parent), m_client(client), m_account(client ? client->account() : nullptr),
      m_services(std::move(services))
{
    // The models of another user, or of nobody, must not be handed out.
    AccountSession::forgetOnUserChange(nullptr, m_account, this, [this] { forgetAccount(); });
}

LectureStudyServices LectureStudyRegistry::services() const
{
    LectureStudyServices made = m_services ? m_services() : LectureStudyServices{};
    // With no factory, or one that names no client, the registry's own client is used; it reads as
    // null once that object is gone.
    if (!made.client)
        made.client = m_client;
    return made;
}

LectureFlashcardsModel *LectureStudyRegistry::flashcards(const QString &sessionId)
{
    if (LectureFlashcardsModel *known = m_flashcards.value(sessionId))
        return known;
    auto *made = new LectureFlashcardsModel(sessionId, m_account, services(),
                                            this);
    // The map holds a raw pointer, so the model is marked as owned by C++ and the QML engine does
    // not collect it.
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    m_flashcards.insert(sessionId, made);
    return made;
}

LecturePracticeModel *LectureStudyRegistry::practice(const QString &sessionId)
{
    if (LecturePracticeModel *known = m_practice.value(sessionId))
        return known;
    auto *made = new LecturePracticeModel(sessionId, m_account, services(),
                                          this);
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    m_practice.insert(sessionId, made);
    return made;
}

void LectureStudyRegistry::forgetAccount()
{
    // The models given out stay alive for the views still showing them, but hear nothing more.
    for (LectureFlashcardsModel *model : std::as_const(m_flashcards))
        model->forgetAccount();
    for (LecturePracticeModel *model : std::as_const(m_practice))
        model->forgetAccount();
    m_flashcards.clear();
    m_practice.clear();
}
