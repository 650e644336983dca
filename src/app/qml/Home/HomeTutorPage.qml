import QtQuick
import Tovrin.App
import Tovrin.Navigation
import Tovrin.Tutor

// The tutor as a page of the signed-in window: the study page, or with a session id that tutor
// session. Ending it leaves it.
MacTutorPage {
    id: page
    required property HomeViewModel home
    property Navigator navigator: null
    property int pageKey: -1
    // Shown while it is the navigator's top page.
    PageLifecycle.navigator: page.navigator
    PageLifecycle.pageKey: page.pageKey
    property string sessionID: ""
    model: page.sessionID === "" ? AppServices.tutorScreens.studyPage(page.home, page) : AppServices.tutorScreens.sessionPage(page.sessionID, page)
    onEnded: {
        if (page.sessionID === "")
            page.home.endTutor()
        else
            page.home.endTutorSession()
    }
}
