#include "app/NavigationRoutes.h"

#include "services/MacSettings.h"
#include "design/NotificationCenter.h"
#include "navigation/Navigator.h"
#include "uploads/AppModel.h"

#include <QMetaEnum>

namespace {

// A lecture opens on its class page, which is the project screen too.
bool showsProjectOrClass(const Navigator &navigator)
{
    const Destination::Kind shown = navigator.current().kind;
    return shown == Destination::Kind::Project || shown == Destination::Kind::Class
        || shown == Destination::Kind::Lecture;
}

} // namespace

void NavigationRoutes::openRecording(Navigator &navigator, AppModel &model, const VisitMarker &markVisit)
{
    const std::optional<SessionRowData> row = model.recordingToOpen();
    if (!row)
        return;
    model.clearRecordingToOpen();
    if (navigator.indexOfTutor() >= 0)
        return;
    if (const qsizetype at = navigator.indexOfSession();
        at >= 0 && navigator.entries().at(at).destination.id.startsWith(QLatin1String("tutor-")))
        return;
    if (markVisit)
        markVisit(row->id);
    navigator.openAtRoot(Destination::session(row->id, {}, row->title));
}

void NavigationRoutes::present(const Destination &destination)
{
    if (destination.kind != Destination::Kind::SettingsPage)
        return;
    bool known = false;
    const int page = QMetaEnum::fromType<MacSettingsPage::Value>().keyToValue(destination.id.toLatin1().constData(), &known);
    if (known)
        MacSettings::open(MacSettingsPage::Value(page));
    else
        MacSettings::open();
}

void NavigationRoutes::connect(Navigator &navigator, AppModel &model, NotificationCenter &notices, VisitMarker markVisit)
{
    QObject::connect(&navigator, &Navigator::presented, &navigator, &NavigationRoutes::present);
    QObject::connect(&model, &AppModel::recordingToOpenChanged, &navigator,
                     [&navigator, &model, markVisit = std::move(markVisit)] { openRecording(navigator, model, markVisit); });
    // The account ended: the next one starts at home.
    QObject::connect(&model, &AppModel::profileChanged, &navigator, [&navigator, &model] {
        if (!model.profile())
            navigator.reset();
    });
    QObject::connect(&notices, &NotificationCenter::transcriptTimeLinkTapped, &navigator,
                     [&navigator](const TranscriptJump &jump) {
                         // The project and class screens open the link's session themselves.
                         if (showsProjectOrClass(navigator))
                             return;
                         Destination d = Destination::session(jump.sessionId, QStringLiteral("Transcript"));
                         d.timeOffset = jump.seconds;
                         navigator.open(d);
                     });
    // The page itself comes from the lecture's materials; the link opens the lecture's session,
    // except over a project or class screen, whose class page shows the page in its own panel.
    QObject::connect(&notices, &NotificationCenter::lectureSlideLinkTapped, &navigator,
                     [&navigator](const LectureSlideLink &link) {
                         if (showsProjectOrClass(navigator))
                             return;
                         navigator.open(Destination::session(link.sessionId));
                     });
}
