import QtQuick
import Tovrin.Projects

// The sidebar's create sheet over the window: the same sheet and popup as the projects page's.
CreateProjectSheetPopup {
    objectName: "createProjectPopup"
}
