#include "classes/ClassScreens.h"

#include "classes/ClassLectureTranscriptModel.h"
#include "projects/ProjectDetailViewModel.h"

namespace {

ClassScreens::PageDependencies &pageDependencies()
{
    static ClassScreens::PageDependencies make;
    return make;
}

} // namespace

void ClassScreens::setPageDependencies(PageDependencies make)
{
    pageDependencies() = std::move(make);
}

ClassSeriesWorkspaceModel *ClassScreens::workspace(ProjectDetailViewModel *screen, QObject *owner) const
{
    if (!screen)
        return nullptr;
    ClassSeriesWorkspaceModel::Dependencies deps = pageDependencies() ? pageDependencies()(screen)
                                                                      : ClassSeriesWorkspaceModel::Dependencies{};
    QPointer<ProjectDetailViewModel> host = screen;
    auto *model = new ClassSeriesWorkspaceModel(std::move(deps), screen->currentProject(), std::nullopt, owner);
    QPointer<ClassSeriesWorkspaceModel> page = model;
    // The screen's row (its cloud snapshot arrives later), menu commands and page choice.
    QObject::connect(screen, &ProjectDetailViewModel::projectChanged, model, [host, page] {
        if (host && page)
            page->setProject(host->currentProject());
    });
    QObject::connect(screen, &ProjectDetailViewModel::classMenuActionChanged, model, [host, page] {
        if (!host || !page || host->classMenuAction().isEmpty())
            return;
        const QString action = host->classMenuAction();
        page->perform(action);
        host->setClassMenuAction(QString());
    });
    page->setShowingExams(screen->onExamHints());
    QObject::connect(screen, &ProjectDetailViewModel::classPageChanged, model, [host, page] {
        if (host && page)
            page->setShowingExams(host->onExamHints());
    });
    QObject::connect(model, &ClassSeriesWorkspaceModel::showingExamsChanged, screen, [host](bool exams) {
        if (host)
            host->setOnExamHints(exams);
    });
    QObject::connect(model, &ClassSeriesWorkspaceModel::openSessionRequested, screen,
                     [host](const SessionRowData &row) {
                         if (host)
                             host->openSession(row.id, row.title);
                     });
    return model;
}

ClassLectureTranscriptModel *ClassScreens::transcript(ClassSeriesWorkspaceModel *page, QObject *owner) const
{
    if (!page)
        return nullptr;
    ClassLectureTranscriptModel::Dependencies deps;
    deps.account = page->account();
    deps.sessions = page->sessionStore();
    return new ClassLectureTranscriptModel(page, std::move(deps), owner);
}
