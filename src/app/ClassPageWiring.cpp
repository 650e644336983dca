/*
 * Fills the set of pointers and callbacks that a class page's model works through, taking them
 * from AppServices. pageDependencies() only assembles: the callbacks run later, when the model
 * calls them, and by then a store, account or recorder may be gone. Those objects are therefore
 * captured as QPointer, which turns null with its object, and both the project reload and the
 * recording start have an answer for that case.
 */
#include "app/ClassPageWiring.h"

#include "app/AppServices.h"
#include "app/shell/MacSidebarTime.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "classes/ClassSeriesWorkspaceModel.h"
#include "classes/MacClassLectures.h"
#include "design/NotificationCenter.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectsClient.h"
#include "services/FilePicker.h"
#include "services/TutorStudyRouter.h"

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
    suffixes.removeDuplicates();
    FileChooserRequest request;
    request.title = u"Choose a lecture recording"_s;
    request.kind = FileChooserRequest::Kind::Audio;
    request.acceptLabel = u"Upload"_s;
    request.nameFilters = {FileChooser::nameFilter(u"Audio and video"_s, suffixes)};
    FilePicker::choose(request, [chosen = std::move(chosen)](QList<QUrl> urls) {
        // Exactly one local file gets through. An empty list, two files or a remote address ends
        // here without a call to `chosen`, so the caller must not wait for an answer.
        if (urls.size() == 1 && urls.first().isLocalFile() && chosen)
            chosen(urls.first().toLocalFile());
    });
}

} // namespace

ClassSeriesWorkspaceModel::Dependencies ClassPageWiring::pageDependencies(AppServices &services)
{
    ClassSeriesWorkspaceModel::Dependencies deps;
    deps.account = services.account();
    deps.sessions = services.sessionStore();
    deps.classes = services.classLectures();
    deps.notices = &NotificationCenter::shared();
    deps.tutor = &TutorStudyRouter::shared();
    deps.lectureResources = services.lectureResourcesRegistry();
    deps.lectureStudy = services.lectureStudy();
    deps.lectureMaterials = services.lectureMaterials();
    deps.client = services.classesClient();

    // A reference into `deps`: what is assigned to `s` is already part of the returned value.
    ClassSeriesWorkspaceModel::Services &s = deps.services;
    s.cached = &NativeClassSeriesAPI::cached;
    QPointer<ProjectCloudStore> projects = services.projectStore();
    QPointer<AccountSession> signedIn = services.account();
    s.reloadProjects = [projects, signedIn]() -> QCoro::Task<> {
        if (!projects)
            co_return;
        // The project list's reload takes the account's token as held.
        const ProjectsClient client(signedIn.data());
        // The captures live in the closure, not in the coroutine's frame, and are read before this
        // suspension; `client` is a local of the frame and so lasts until the reload is done.
        co_await client.reload(*projects, true);
    };
    QPointer<MacRecording> recording = services.macRecording();
    QPointer<RecorderController> recorder = services.recorder();
    s.startRecording = [recording, recorder](QString projectId, QString ownerUserId,
                                             std::function<void(QString)> onSaved,
                                             std::function<void(bool, bool)> onStarted) {
        // With the recording object gone, `onStarted` still gets its answer, and `onSaved` is
        // dropped uncalled.
        if (!recording) {
            onStarted(false, false);
            return;
        }
        recording->start(NativeCapturePurpose::Lecture, MacRecording::ClassTarget{projectId, ownerUserId},
                         std::move(onSaved), [recorder, onStarted](bool started) {
                             // The problem flag is read when the start reports back, not when it
                             // was asked for. A failed start with a problem gives (false, true); a
                             // missing recorder gives false for the flag.
                             onStarted(started, recorder && recorder->hasStartProblem());
                         });
    };
    s.chooseFile = &chooseRecording;
    s.mediaDurationMs = &TovrinNativeCaptureAPI::mediaDurationMs;
    s.mimeType = [](QString path) { return TovrinNativeCaptureAPI::mimeType(path, u"application/octet-stream"_s); };
    // Made once here and copied into the callback, which then needs nothing more from `services`.
    const CaptureClient::Start complete = CaptureClient::completer(services.captureClient());
    s.completeUpload = [complete](QString path, QString fileName, QString mimeType,
                                  qint64 durationMs) -> QCoro::Task<NativeCaptureResult> {
        return complete(true, std::move(path), std::move(fileName), std::move(mimeType), durationMs, QString(),
                        NativeCapturePurpose::Lecture, NativeAudioOrigin::upload);
    };
    s.rowDate = [](QString text) { return MacSidebarTime::date(text); };
    s.rowShortDate = [](QDateTime date, QDateTime now) { return MacSidebarTime::shortText(date, now); };
    s.rowFullDate = [](QDateTime date) { return MacSidebarTime::fullDate(date); };
    return deps;
}
