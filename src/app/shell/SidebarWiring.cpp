#include "app/shell/SidebarWiring.h"

#include "account/AccountStore.h"
#include "app/AppComposition.h"
#include "app/AppServices.h"
#include "app/shell/TovrinMacSidebarModel.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/MacClassLectures.h"
#include "projects/ProjectCloudStore.h"
#include "services/MacNotificationInbox.h"

namespace SidebarWiring {

void install(AppComposition &app, MacClassLectures &classes)
{
    AppComposition *composition = &app;
    MacClassLectures *classStore = &classes;
    TovrinMacSidebarModel::setApplicationDependencies([composition, classStore] {
        TovrinMacSidebarModel::Dependencies deps;
        deps.account = &composition->account();
        deps.sessions = &composition->sessions();
        deps.projects = &composition->projects();
        deps.classes = classStore;
        deps.navigator = &AppServices::shared().navigator();
        deps.model = &composition->model();
        deps.recorder = &composition->recorder();
        TovrinMacSidebarModel::Pieces &pieces = deps.pieces;
        pieces.loadInbox = [] { return MacNotificationInbox::shared().load(); };
        return deps;
    });
}

} // namespace SidebarWiring
