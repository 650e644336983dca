#pragma once

#include <QString>
#include <functional>

struct Destination;
class AppModel;
class Navigator;
class NotificationCenter;

// The roads that open a screen from outside the screens, each ending in the navigator: a
// finished recording's session, a transcript time or a slide link in a chat answer. The deep
// links reach it through the link opener. What the navigator presents over the window (the
// settings) opens here too.
namespace NavigationRoutes {

// Records a visit to a session opened here (the recent items); nothing when empty.
using VisitMarker = std::function<void(const QString &sessionId)>;

void connect(Navigator &navigator, AppModel &model, NotificationCenter &notices, VisitMarker markVisit = {});

// A settings page: the settings panel on that page, or on the page it showed last when the
// destination names none it knows.
void present(const Destination &destination);

// Takes the model's recording to open (the request is consumed whatever follows) and opens its
// session, unless the tutor or one of its sessions is on show, which a recording never
// interrupts; the visit is recorded when it opens.
void openRecording(Navigator &navigator, AppModel &model, const VisitMarker &markVisit = {});

} // namespace NavigationRoutes
