#pragma once

#include "classes/LectureFlashcardsModel.h"
#include "classes/LecturePracticeModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AccountSession;

// The flashcards and practice models of the process, one of each per lecture session, made on
// first request and kept while the account stays signed in, so a deck, a review position,
// drafts and results outlive the tabs that show them. When the signed-in account changes both
// maps empty: the models given out drop their late replies, and the next request makes fresh
// ones.
class LectureStudyRegistry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the registry.")
public:
    // The services of a new model; its requests go through the registry's client unless they
    // name their own.
    using Factory = std::function<LectureStudyServices()>;
    explicit LectureStudyRegistry(ClassesClient *client, Factory services = {}, QObject *parent = nullptr);

    Q_INVOKABLE LectureFlashcardsModel *flashcards(const QString &sessionId);
    Q_INVOKABLE LecturePracticeModel *practice(const QString &sessionId);
    // Empties both maps.
    void forgetAccount();

private:
    LectureStudyServices services() const;

    QPointer<ClassesClient> m_client;
    QPointer<AccountSession> m_account;
    Factory m_services;
    QHash<QString, LectureFlashcardsModel *> m_flashcards;
    QHash<QString, LecturePracticeModel *> m_practice;
};
