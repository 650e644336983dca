/*
 * Makes a tutor page model for a study or for a stored session, both through made(), which picks
 * the dependencies, gives the model its owner and starts it before handing it out.
 */
#include "tutor/TutorScreens.h"

#include "services/ScreenContext.h"

TutorScreens::TutorScreens(ScreenContext *context, DependencyMaker maker, QObject *parent)
    : QObject(parent), m_context(context), m_maker(std::move(maker))
{
}

MacTutorPageModel *TutorScreens::made(std::optional<QString> sessionID, std::optional<TutorStudyRequest> study,
                                      QObject *owner) const
{
    AccountSession *account = m_context ? m_context->parts().account.data() : nullptr;
    MacTutorPageModel::Dependencies deps = m_maker ? m_maker(account) : MacTutorPageModel::Dependencies::standard(account);
    auto *page = new MacTutorPageModel(std::move(deps), std::move(sessionID), std::move(study), owner);
    page->start();
    return page;
}

MacTutorPageModel *TutorScreens::studyPage(QObject *home, QObject *owner) const
{
    // A missing home, or a property that holds no study request, leaves the request unset, and the
    // model then shows the bare page.
    const QVariant study = home ? home->property("tutorStudy") : QVariant();
    std::optional<TutorStudyRequest> request;
    if (study.canConvert<TutorStudyRequest>())
        request = study.value<TutorStudyRequest>();
    return made(std::nullopt, std::move(request), owner);
}

MacTutorPageModel *TutorScreens::sessionPage(const QString &sessionID, QObject *owner) const
{
    return made(sessionID, std::nullopt, owner);
}
