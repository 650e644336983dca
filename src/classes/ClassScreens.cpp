/*
 * Builds the view models of a class screen and connects the class page to the application's
 * services. Both ways to open a class end in the overload taking a row, which prepares the project
 * screen and hands it to the class view model together with the page's dependencies. The context's
 * parts are read on each call instead of being kept, and callbacks that run later hold guarded
 * pointers to the services they need.
 */
#include "classes/ClassScreens.h"

#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/capture/CaptureClient.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectsClient.h"
#include "classes/LectureResourcesModel.h"
#include "classes/LectureStudyRegistry.h"
#include "classes/MacClassLectures.h"
#include "classes/MacLectureMaterials.h"
#include "design/NotificationCenter.h"
#include "backend/classes/ClassesClient.h"
#include "backend/stores/NativeSessionStore.h"
#include "services/TutorStudyRouter.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectScreens.h"
#include "recorder/RecorderController.h"
#include "services/FilePicker.h"
#include "services/MacRecording.h"
#include "services/MacSidebarTime.h"
#include "services/ScreenContext.h"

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
    // Several types can share a suffix, which would otherwise appear in the filter more than once.
    suffixes.removeDuplicates();
    FileChooserRequest request;
    request.title = u"Choose a lecture recording"_s;
    request.kind = FileChooserRequest::Kind::Audio;
    request.acceptLabel = u"Upload"_s;
    request.nameFilters = {FileChooser::nameFilter(u"Audio and video"_s, suffixes)};
    // Calls back for exactly one local file. With no file, several files or a remote URL there is
    // no call, so the caller can't count on an answer.
    FilePicker::choose(request, [chosen = std::move(chosen)](QList<QUrl> urls) {
        if (urls.size() == 1 && urls.first().isLocalFile() && chosen)
            chosen(urls.first().toLocalFile());
    });
}

} // namespace

ClassScreens::ClassScreens(ScreenContext *context, QObject *parent)
    : QObject(parent), m_context(context), m_projects(new ProjectScreens(context, this))
{
}

ClassSeriesWorkspaceModel::Dependencies ClassScreens::pageDependencies() const
{
    ClassSeriesWorkspaceModel::Dependencies deps;
    // Without a context the page gets null stores and unset services.
    if (!m_context)
        return deps;
    const ScreenContext::Parts &parts = m_context->parts();
    deps.account = parts.account;
    deps.sessions = parts.sessions;
    deps.classes = parts.classes;
    deps.notices = parts.notices;
    deps.tutor = parts.tutor;
    deps.lectureResources = parts.lectureResources;
    deps.lectureStudy = parts.lectureStudy;
    deps.lectureMaterials = parts.lectureMaterials;
    deps.client = parts.classesClient;

    ClassSeriesWorkspaceModel::Services &s = deps.services;
    s.cached = &NativeClassSeriesAPI::cached;
    // `parts` is a reference into the context and the callbacks run later, so they capture their
    // own guarded pointers and not the reference.
    QPointer<ProjectCloudStore> projects = parts.projects;
    QPointer<AccountSession> signedIn = parts.account;
    s.reloadProjects = [projects, signedIn]() -> QCoro::Task<> {
        if (!projects)
            co_return;
        // The project list's reload takes the account's token as held.
        const ProjectsClient client(signedIn.data());
        // The client is a local of the coroutine, so it lives until the reload ends. The captures
        // belong to the lambda and are not read after this wait.
        co_await client.reload(*projects, true);
    };
    QPointer<MacRecording> recording = parts.recording;
    QPointer<RecorderController> recorder = parts.recorder;
    s.startRecording = [recording, recorder](QString projectId, QString ownerUserId,
                                             std::function<void(QString)> onSaved,
                                             std::function<void(bool, bool)> onStarted) {
        if (!recording) {
            // The page still gets its answer: not started, and no start problem to report.
            onStarted(false, false);
            return;
        }
        // The recorder is asked for a start problem when the start is answered, not when it is
        // requested. A failed start with a problem gives (false, true); if the recorder is gone by
        // then, the second value is false.
        recording->start(NativeCapturePurpose::Lecture, MacRecording::ClassTarget{projectId, ownerUserId},
                         std::move(onSaved), [recorder, onStarted](bool started) {
                             onStarted(started, recorder && recorder->hasStartProblem());
                         });
    };
    s.chooseFile = &chooseRecording;
    s.mediaDurationMs = &TovrinNativeCaptureAPI::mediaDurationMs;
    s.mimeType = [](QString path) { return TovrinNativeCaptureAPI::mimeType(path, u"application/octet-stream"_s); };
    // Made now and copied into the callback, so a later upload doesn't need the context.
    const CaptureClient::Start complete = CaptureClient::completer(parts.capture);
    s.completeUpload = [complete](QString path, QString fileName, QString mimeType,
                                  qint64 durationMs) -> QCoro::Task<NativeCaptureResult> {
        // Hands on the task without awaiting it, so this lambda is not a coroutine and its
        // captures need not outlast the call.
        return complete(true, std::move(path), std::move(fileName), std::move(mimeType), durationMs, QString(),
                        NativeCapturePurpose::Lecture, NativeAudioOrigin::upload);
    };
    s.rowDate = [](QString text) { return MacSidebarTime::date(text); };
    s.rowShortDate = [](QDateTime date, QDateTime now) { return MacSidebarTime::shortText(date, now); };
    s.rowFullDate = [](QDateTime date) { return MacSidebarTime::fullDate(date); };
    return deps;
}

ClassDetailViewModel *ClassScreens::open(const QString &projectId, const QString &tab, const QString &title,
                                         QObject *owner) const
{
    // Only the id and title are known here; the other overload looks up the rest.
    ProjectRowData row;
    row.id = projectId;
    row.title = title;
    return open(std::move(row), tab, owner);
}

ClassDetailViewModel *ClassScreens::open(ProjectRowData row, const QString &tab, QObject *owner) const
{
    ProjectDetailViewModel::Dependencies screenDeps = m_projects->screenDependencies();
    // The class page follows its own lectures' time links; the project screen's would push the
    // lecture over the class.
    screenDeps.notices = nullptr;
    // Set before the lookup, so a class the store doesn't have yet is still opened as a class.
    row.projectType = QStringLiteral("class_series");
    // Must run before screenDeps is moved into the screen below.
    if (screenDeps.projects)
        row = ProjectDetailViewModel::liveRow(screenDeps.projects->projects(), row);
    // Made without a parent because the ClassDetailViewModel constructor takes it over.
    auto *screen = new ProjectDetailViewModel(std::move(screenDeps), row, QString());
    ClassDetailViewModel::Dependencies deps;
    deps.page = pageDependencies();
    QPointer<MacClassLectures> classes = m_context ? m_context->parts().classes : nullptr;
    // Asked again each time the menu is built; once the class list is gone the answer is false and
    // the add entry disappears.
    deps.canAddLectures = [classes](const QString &id) { return classes && classes->canAddLectures(id); };
    return new ClassDetailViewModel(screen, std::move(deps), tab, owner);
}
