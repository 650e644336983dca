/*
 * Makes the two models behind the class screens from the shared AppServices and, for the page,
 * ties the model to the screen that hosts it. workspace() fills the dependencies, constructs the
 * model, then connects it: project row and menu commands flow from screen to model, requests to
 * open a session flow back, and the page choice goes both ways. transcript() builds on a page
 * model that already exists, so workspace() comes first. Both return null when given null.
 */
#include "app/ClassScreens.h"

#include "app/AppServices.h"
#include "app/ProjectScreens.h"
#include "app/shell/MacSidebarTime.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "classes/ClassSeriesWorkspaceModel.h"
#include "classes/MacClassLectures.h"
#include "design/NotificationCenter.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectMembersViewModel.h"
#include "services/FilePicker.h"
#include "services/TutorStudyRouter.h"
#include "sessions/transcript/ClassLectureTranscriptModel.h"

#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace {

// The file chooser of a lecture recording: one file, of the audio and video types the
// system's type database knows.
void chooseRecording(std::function<void(QString)> chosen)
{
    QStringList suffixes;
    for (const QMimeType &type : QMimeDatabase().allMimeTypes())
        if (type.name().startsWith("audio/"_L1) || type.name().startsWith("video/"_L1))
            suffixes += type.suffixes();
    // Several types can claim one suffix, so the joined list may hold it more than once.
    suffixes.removeDuplicates();
    FileChooserRequest request;
    request.title = u"Choose a lecture recording"_s;
    request.acceptLabel = u"Upload"_s;
    request.nameFilters = {FileChooser::nameFilter(u"Audio and video"_s, suffixes)};
    FilePicker::choose(request, [chosen = std::move(chosen)](QList<QUrl> urls) {
        if (urls.size() == 1 && urls.first().isLocalFile() && chosen)
            chosen(urls.first().toLocalFile());
    });
}

} // namespace

ClassSeriesWorkspaceModel *ClassScreens::workspace(ProjectDetailViewModel *screen, QObject *owner) const
{
    if (!screen)
        return nullptr;
    AppServices &services = AppServices::shared();
    ClassSeriesWorkspaceModel::Dependencies deps;
    deps.account = services.account();
    deps.sessions = services.sessionStore();
    deps.classes = services.classLectures();
    deps.notices = &NotificationCenter::shared();
    deps.tutor = &TutorStudyRouter::shared();
    deps.lectureResources = services.lectureResourcesRegistry();
    deps.lectureStudy = services.lectureStudy();
    deps.lectureMaterials = services.lectureMaterials();

    ClassSeriesWorkspaceModel::Services &s = deps.services;
    QPointer<AccountSession> signedIn = services.account();
    // A reply that outlives the account that asked is not saved as the class's copy.
    s.load = [signedIn](QString projectId, QString ownerUserId, QString token, qint64 revision,
                        std::optional<QJsonObject> action) {
        return NativeClassSeriesAPI::load(std::move(projectId), std::move(ownerUserId), std::move(token), revision,
                                          std::move(action), signedIn);
    };
    s.cached = &NativeClassSeriesAPI::cached;
    s.attach = &NativeClassSeriesAPI::attach;
    s.request = [](QString path, QJsonObject body, QString token, int timeoutSeconds) {
        return NativeClassSeriesAPI::request(std::move(path), QByteArrayLiteral("POST"), std::move(body),
                                             std::move(token), timeoutSeconds);
    };
    QPointer<ProjectCloudStore> projects = services.projectStore();
    s.reloadProjects = [projects](QString token, QString email) -> QCoro::Task<> {
        // Without a store the task just finishes, with no error. `token` and `email` are by-value
        // parameters, so they live in the coroutine's frame for as long as the reload is
        // suspended.
        if (projects)
            co_await projects->reload(token, email, true);
    };
    QPointer<MacRecording> recording = services.macRecording();
    QPointer<RecorderController> recorder = services.recorder();
    s.startRecording = [recording, recorder](QString projectId, QString ownerUserId,
                                             std::function<void(QString)> onSaved,
                                             std::function<void(bool, bool)> onStarted) {
        // A missing recording object answers at once with (false, false), so the caller is not
        // left waiting; nothing is saved later, as `onSaved` is never passed on.
        if (!recording) {
            onStarted(false, false);
            return;
        }
        recording->start(NativeCapturePurpose::Lecture, MacRecording::ClassTarget{projectId, ownerUserId},
                         std::move(onSaved), [recorder, onStarted](bool started) {
                             // `recorder` is looked at only once the start has reported: it may
                             // have vanished in between, and then the second flag is false.
                             onStarted(started, recorder && recorder->hasStartProblem());
                         });
    };
    s.chooseFile = &chooseRecording;
    s.mediaDurationMs = &TovrinNativeCaptureAPI::mediaDurationMs;
    s.mimeType = [](QString path) { return TovrinNativeCaptureAPI::mimeType(path, u"application/octet-stream"_s); };
    QPointer<AccountSession> account = services.account();
    s.completeUpload = [account](QString path, QString fileName, QString mimeType,
                                 qint64 durationMs) -> QCoro::Task<NativeCaptureResult> {
        // Awaiting here, instead of returning the inner task, keeps path, name and type alive in
        // this coroutine's frame while the upload runs. The session is looked up as the call is
        // made, and is passed as null if it no longer exists.
        co_return co_await TovrinNativeCaptureAPI::completeRecordingWithFreshSession(
            account.data(), true, path, fileName, mimeType, durationMs, QString(), NativeCapturePurpose::Lecture,
            NativeAudioOrigin::upload);
    };
    s.rowDate = [](QString text) { return MacSidebarTime::date(text); };
    s.rowShortDate = [](QDateTime date, QDateTime now) { return MacSidebarTime::shortText(date, now); };
    s.rowFullDate = [](QDateTime date) { return MacSidebarTime::fullDate(date); };
    QPointer<ProjectDetailViewModel> host = screen;
    // The row argument is not read: the members model comes from the hosting screen, and is null
    // once that screen is gone.
    s.members = [host](ProjectRowData, QObject *membersOwner) -> ProjectMembersViewModel * {
        return host ? ProjectScreens().members(host, membersOwner) : nullptr;
    };

    // `deps` is moved from here, and `s` refers into it, so callbacks must be set above this line.
    // The model starts with the row the screen has now; the connections below bring later ones.
    auto *model = new ClassSeriesWorkspaceModel(std::move(deps), screen->currentProject(), std::nullopt, owner);
    QPointer<ClassSeriesWorkspaceModel> page = model;
    // The screen's row (its cloud snapshot arrives later), menu commands and page choice.
    QObject::connect(screen, &ProjectDetailViewModel::projectChanged, model, [host, page] {
        if (host && page)
            page->setProject(host->currentProject());
    });
    QObject::connect(screen, &ProjectDetailViewModel::classMenuActionChanged, model, [host, page] {
        // A command is performed and then cleared. Clearing may signal the same change again; that
        // pass finds an empty action and stops.
        if (!host || !page || host->classMenuAction().isEmpty())
            return;
        const QString action = host->classMenuAction();
        page->perform(action);
        host->setClassMenuAction(QString());
    });
    // The screen's choice is copied before the model's own signal is connected, so this first
    // value is not sent back. Afterwards each side follows the other, and the echo ends only where
    // a setter stays silent on a value it already has.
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
    AppServices &services = AppServices::shared();
    ClassLectureTranscriptModel::Dependencies deps;
    // Account and session store are asked of the same services that workspace() uses, so the
    // transcript and its page work on one sign-in.
    deps.account = services.account();
    deps.sessions = services.sessionStore();
    return new ClassLectureTranscriptModel(page, std::move(deps), owner);
}
