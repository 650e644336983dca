#pragma once

#include "tutor/MacTutorPageModel.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ScreenContext;

// Builds the tutor page's model from the screen context's account and the running
// application's microphone and browser: on a study the tutor router handed over, or on one
// stored tutor session.
class TutorScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's services make it.")

public:
    // What a page's microphone, permission and browser are; the running application's when
    // none is given (a test gives its fakes).
    using DependencyMaker = std::function<MacTutorPageModel::Dependencies(AccountSession *account)>;

    explicit TutorScreens(ScreenContext *context, DependencyMaker maker = {}, QObject *parent = nullptr);

    // The tutor destination on the study `home` holds in its `tutorStudy` property (a
    // TutorStudyRequest; undefined for the bare page), read once. `owner` owns the result.
    Q_INVOKABLE MacTutorPageModel *studyPage(QObject *home, QObject *owner) const;
    // A stored tutor session, by its id as the session list has it.
    Q_INVOKABLE MacTutorPageModel *sessionPage(const QString &sessionID, QObject *owner) const;

private:
    MacTutorPageModel *made(std::optional<QString> sessionID, std::optional<TutorStudyRequest> study,
                            QObject *owner) const;

    QPointer<ScreenContext> m_context;
    DependencyMaker m_maker;
};
