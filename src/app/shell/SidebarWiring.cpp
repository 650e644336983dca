/*
 * Builds the sidebar's shared helpers once, then registers a factory that fills in a fresh set of
 * dependencies for a sidebar model. The model calls out through small closures that reach the
 * removal helper, the live channel or a store, and change signals come back through connections
 * made when a model is attached. The closures outlive install, so what they hold by plain pointer
 * must outlive their last call, while QPointers are tested before use. A model built from the
 * factory before install has run starts with empty dependencies.
 */
#include "app/shell/SidebarWiring.h"

#include "account/AccountStore.h"
#include "app/AppComposition.h"
#include "app/AppServices.h"
#include "app/shell/LiveAccountChannel.h"
#include "sessions/MacSeenSessions.h"
#include "app/shell/MacSidebarPins.h"
#include "app/shell/MacSidebarRemoval.h"
#include "services/MacSidebarTime.h"
#include "app/shell/TovrinMacSidebarModel.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/MacClassLectures.h"
#include "design/NotificationCenter.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectsClient.h"
#include "services/MacNotificationInbox.h"

namespace SidebarWiring {

namespace {

// Each reads its store when it runs: a store that is gone by then is skipped.
QCoro::Task<> syncSeen()
{
    if (QPointer<MacSeenSessions> seen = AppServices::shared().seenSessions())
        co_await seen->sync();
}

QCoro::Task<> syncPins()
{
    if (QPointer<MacSidebarPins> pins = AppServices::shared().sidebarPins())
        co_await pins->sync();
}

// Both arguments are taken by value: the coroutine can still be suspended after its caller has
// returned, and a reference parameter would then dangle.
QCoro::Task<> refreshClasses(QPointer<MacClassLectures> classes, QList<ProjectRowData> projects)
{
    if (classes)
        co_await classes->refresh(std::move(projects));
}

} // namespace

void install(AppComposition &app, MacClassLectures &classes)
{
    // The closures below copy these pointers, because they run after install has returned. Both
    // objects have to outlive the factory's last call.
    AppComposition *composition = &app;
    MacClassLectures *classStore = &classes;
    MacSidebarRemoval::Dependencies removalDeps;
    removalDeps.sessions = AppServices::shared().sessionDelete();
    // The closure keeps its own copy of the client and doesn't depend on this pointer staying
    // valid. With no client at this moment deleteProject stays empty.
    if (const ProjectsClient *client = AppServices::shared().projectsClient())
        removalDeps.deleteProject = [client = *client](ProjectRowData project) {
            return client.deleteProject(std::move(project));
        };
    ProjectCloudStore *projects = &app.projects();
    removalDeps.removeProjectLocally = [projects](const QString &id) { projects->removeLocally(id); };
    removalDeps.forgetClass = [classStore](const QString &id) { classStore->removeClass(id); };
    removalDeps.classIsExpanded = [classStore](const QString &id) { return classStore->openClassIDs().contains(id); };
    removalDeps.setClassExpanded = [classStore](const QString &id, bool expanded) { classStore->setExpanded(id, expanded); };
    auto *removal = new MacSidebarRemoval(std::move(removalDeps), &app);
    LiveAccountChannel::Hooks liveHooks;
    liveHooks.syncSeen = &syncSeen;
    liveHooks.syncPins = &syncPins;
    MacNotificationInbox *inbox = &app.notificationInbox();
    liveHooks.loadInbox = [inbox] { return inbox->load(); };
    // The class store reads with its own client's token.
    liveHooks.refreshClasses = [classes = QPointer(classStore)](QList<ProjectRowData> projects) {
        return refreshClasses(classes, std::move(projects));
    };
    // The QPointer matters at the end: a model's destructor calls followLive with an empty id,
    // which may come after the channel has gone.
    QPointer<LiveAccountChannel> live = new LiveAccountChannel(app.account(), app.sessions(), app.projects(),
                                                               NotificationCenter::shared(), std::move(liveHooks), &app);
    // The body runs again for each model built without dependencies of its own, so the stores it
    // reads are those of that moment. The removal helper and the live channel were made outside
    // and are shared between models.
    TovrinMacSidebarModel::setApplicationDependencies([composition, classStore, removal, live, inbox] {
        TovrinMacSidebarModel::Dependencies deps;
        deps.account = &composition->account();
        deps.sessions = &composition->sessions();
        deps.projects = &composition->projects();
        deps.classes = classStore;
        deps.navigator = &AppServices::shared().navigator();
        deps.model = &composition->model();
        deps.recorder = &composition->recorder();
        TovrinMacSidebarModel::Pieces &pieces = deps.pieces;
        pieces.loadInbox = [inbox] { return inbox->load(); };
        pieces.createdDate = [](const QString &text) { return MacSidebarTime::date(text); };
        pieces.shortTime = [](const QDateTime &date, const QDateTime &now) { return MacSidebarTime::shortText(date, now); };
        pieces.fullDate = [](const QDateTime &date) { return MacSidebarTime::fullDate(date); };
        QPointer<MacSeenSessions> seen = AppServices::shared().seenSessions();
        QPointer<MacSidebarPins> pins = AppServices::shared().sidebarPins();
        // With no seen store at this moment isNew and markSeen stay empty. The closures test the
        // pointer again, because the store can go while the model lives.
        if (seen) {
            pieces.isNew = [seen](const QString &id, const std::optional<QDateTime> &arrived) {
                return seen && seen->isNew(id, arrived);
            };
            pieces.markSeen = [seen](const QString &id) {
                if (seen)
                    seen->markSeen(id);
            };
        }
        if (pins) {
            pieces.pins = [pins] {
                QHash<QString, QString> map;
                if (pins) {
                    for (auto it = pins->pins().cbegin(); it != pins->pins().cend(); ++it)
                        map.insert(it.key(), it.value());
                }
                return map;
            };
            // Splits the ids into two runs and keeps the given order within each: a, b, c, d with
            // b and d pinned gives b, d, a, c.
            pieces.pinnedFirst = [pins](const QStringList &ids) {
                QStringList pinned, rest;
                for (const QString &id : ids)
                    (pins && pins->isPinned(id) ? pinned : rest).append(id);
                return pinned + rest;
            };
            pieces.setPinned = [pins](const QString &id, bool pinned) {
                if (pins)
                    pins->setPinned(id, pinned);
            };
        }
        pieces.track = [seen, pins](const QString &profileId) {
            if (seen)
                seen->track(profileId);
            if (pins)
                pins->track(profileId);
        };
        pieces.followLive = [live](const QString &profileId) {
            if (live)
                live->follow(profileId);
        };
        pieces.remove = [removal](MacSidebarDeleteTarget target) { return removal->remove(std::move(target)); };
        // The model is the receiver, so Qt drops these connections when it is destroyed.
        deps.attach = [seen, pins](TovrinMacSidebarModel &model) {
            if (seen)
                QObject::connect(seen, &MacSeenSessions::seenChanged, &model, &TovrinMacSidebarModel::rebuild);
            if (pins)
                QObject::connect(pins, &MacSidebarPins::pinsChanged, &model, &TovrinMacSidebarModel::rebuild);
        };
        return deps;
    });
}

} // namespace SidebarWiring
