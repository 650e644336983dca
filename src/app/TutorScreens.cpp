/*
 * Builds tutor page models and starts each one before handing it over. Both entry points go
 * through made(), which takes its dependencies from the function put in by setDependencies(), or
 * the standard ones when that is empty.
 */
#include "app/TutorScreens.h"

#include "app/AppServices.h"
#include "app/home/HomeViewModel.h"
#include "tutor/MacTutorPageModel.h"

namespace {
TutorScreens::DependencyMaker &dependencyMaker()
{
    // One function for the whole process, created on first use. Replacing it affects pages made
    // afterwards; existing pages keep what they were given.
    static TutorScreens::DependencyMaker maker;
    return maker;
}

MacTutorPageModel *made(std::optional<QString> sessionID, std::optional<TutorStudyRequest> study, QObject *owner)
{
    AccountSession *account = AppServices::shared().account();
    MacTutorPageModel::Dependencies deps = dependencyMaker() ? dependencyMaker()(account)
                                                             : MacTutorPageModel::Dependencies::standard(account);
    auto *page = new MacTutorPageModel(std::move(deps), std::move(sessionID), std::move(study), owner);
    page->start();
    return page;
}
} // namespace

MacTutorPageModel *TutorScreens::studyPage(HomeViewModel *home, QObject *owner) const
{
    // A null home gives a page without a study.
    return made(std::nullopt, home ? home->tutorStudy() : std::nullopt, owner);
}

MacTutorPageModel *TutorScreens::sessionPage(const QString &sessionID, QObject *owner) const
{
    return made(sessionID, std::nullopt, owner);
}

void TutorScreens::setDependencies(DependencyMaker maker)
{
    dependencyMaker() = std::move(maker);
}
