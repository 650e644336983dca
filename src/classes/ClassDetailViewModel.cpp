/*
 * Joins a project screen's model and a class page's model into one class screen. The constructor
 * takes over the project screen, builds the page from that screen's current row and pushes later
 * rows into it, while sessions the page asks to open go back to the project screen. The options
 * menu is worked out on each call from the rights held at that moment. The tutor chat and the
 * transcript are made on request for the owner passed in.
 */
#include "classes/ClassDetailViewModel.h"

#include "backend/projects/ProjectCloudStore.h"
#include "chat/SessionAskViewModel.h"
#include "classes/ClassLectureTranscriptModel.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectMembersViewModel.h"
#include "projects/ProjectScreenContext.h"

namespace {

QVariantMap item(const QString &title, const QString &symbol, const QString &action)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("systemImage"), symbol}, {QStringLiteral("action"), action}};
}

} // namespace

ClassDetailViewModel::ClassDetailViewModel(ProjectDetailViewModel *screen, Dependencies deps, const QString &tab,
                                           QObject *parent)
    : QObject(parent), m_screen(screen), m_canAddLectures(std::move(deps.canAddLectures))
{
    Q_ASSERT(m_screen);
    m_screen->setParent(this);
    // The page keeps the callback below, and the screen, parented before the page exists, can be
    // destroyed first; the guarded pointer then reads null.
    QPointer<ProjectDetailViewModel> host = m_screen;
    // Has to be set before deps.page is moved into the page. The row argument is ignored: the
    // members come from this screen's own row.
    deps.page.services.members = [host](ProjectRowData, QObject *owner) -> ProjectMembersViewModel * {
        return host ? host->members(owner) : nullptr;
    };
    m_page = new ClassSeriesWorkspaceModel(std::move(deps.page), m_screen->currentProject(), std::nullopt, this);
    // Set before showingExamsChanged is connected below, so the starting tab emits no
    // classPageChanged. A tab other than "exams" starts on the lectures.
    m_page->focus()->setShowingExams(tab == QLatin1String("exams"));
    // The row as the store has it now (its cloud snapshot arrives later).
    connect(m_screen, &ProjectDetailViewModel::projectChanged, this, [this] {
        // The page gets the row first, so whoever handles projectChanged finds it up to date.
        m_page->setProject(m_screen->currentProject());
        emit projectChanged();
    });
    connect(m_page->focus(), &ClassSeriesWorkspaceFocus::showingExamsChanged, this,
            &ClassDetailViewModel::classPageChanged);
    connect(m_page, &ClassSeriesWorkspaceModel::openSessionRequested, m_screen,
            [host](const SessionRowData &row) {
                if (host)
                    host->openSession(row.id, row.title);
            });
}

QString ClassDetailViewModel::backLabel() const
{
    return m_page->focus()->showingExams() ? QStringLiteral("Back to lectures") : QStringLiteral("Back to projects");
}

QString ClassDetailViewModel::deleteMessage()
{
    return QStringLiteral("Its lectures stay saved in Sessions. Exam hints and every member's class chat are removed.");
}

QVariantList ClassDetailViewModel::optionsItems() const
{
    QVariantList items;
    // An unset callback counts as no right to add.
    if (m_canAddLectures && m_canAddLectures(m_screen->projectId())) {
        QVariantMap add{{QStringLiteral("title"), QStringLiteral("Add lecture")}, {QStringLiteral("systemImage"), QStringLiteral("plus")}};
        add.insert(QStringLiteral("children"),
                   QVariantList{item(QStringLiteral("Add saved lecture"), QStringLiteral("plus"), QStringLiteral("addLecture")),
                                item(QStringLiteral("Record lecture"), QStringLiteral("mic"), QStringLiteral("recordLecture")),
                                item(QStringLiteral("Upload audio"), QStringLiteral("arrow.up.doc"), QStringLiteral("uploadAudio"))});
        items.append(add);
        // Each blank entry is added together with a group, so the menu neither starts nor ends
        // with one. An admin who can add lectures gets six entries (add, blank, refresh, info,
        // blank, delete); someone with neither right gets two.
        items.append(QVariant());
    }
    items.append(item(QStringLiteral("Refresh class"), QStringLiteral("arrow.clockwise"), QStringLiteral("refresh")));
    items.append(item(QStringLiteral("Class info"), QStringLiteral("info.circle"), QStringLiteral("info")));
    if (m_screen->signedIn() && m_screen->isAdmin()) {
        items.append(QVariant());
        items.append(item(QStringLiteral("Delete class"), QStringLiteral("trash"), QStringLiteral("delete")));
    }
    return items;
}

void ClassDetailViewModel::runOption(const QString &action)
{
    if (action == QLatin1String("info") || action == QLatin1String("delete"))
        m_screen->runOption(action);
    else
        m_page->perform(action);
}

void ClassDetailViewModel::back()
{
    if (m_page->focus()->showingExams()) {
        // The first press on the exam sheet only switches the page, which also updates backLabel
        // through classPageChanged; a second press leaves the screen.
        m_page->focus()->setShowingExams(false);
        return;
    }
    m_screen->back();
}

SessionAskViewModel *ClassDetailViewModel::tutorChat(QObject *owner, const QString &classProjectId,
                                                     const QString &lectureId, const QString &lectureTitle,
                                                     const QString &draft) const
{
    // The panel's chat is made once: what it was made from may change later without another.
    if (auto *made = owner ? owner->findChild<SessionAskViewModel *>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
        return made;
    SessionRowData lecture;
    lecture.id = lectureId;
    lecture.title = lectureTitle;
    const ProjectScreenContext *context = m_screen->context();
    SessionAskViewModel::Dependencies deps;
    deps.account = context->account();
    deps.sessions = context->sessions();
    deps.projects = context->projects();
    // Reads deps.projects, so it must come before deps is moved into the chat.
    auto chatContext = SessionAskViewModel::classTutorContext(deps.projects, classProjectId, lectureId);
    // Being a direct child of the owner is what lets the next call find this chat. With a null
    // owner nothing is found, and each call makes another one.
    return new SessionAskViewModel(std::move(lecture), draft, std::move(chatContext), std::move(deps), owner);
}

ClassLectureTranscriptModel *ClassDetailViewModel::transcript(QObject *owner) const
{
    // Unlike tutorChat, this makes a new model on each call. It shares the page's account and
    // session store.
    ClassLectureTranscriptModel::Dependencies deps;
    deps.account = m_page->account();
    deps.sessions = m_page->sessionStore();
    return new ClassLectureTranscriptModel(m_page, std::move(deps), owner);
}
