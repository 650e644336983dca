import QtQuick
import Tovrin.App
import Tovrin.Classes

// Its components reach this piece by id, as the views that show them make them.
// qmllint disable unqualified

// The class page of a class's screen with the lecture transcript in its Transcript tab: what
// the application's project screens load for a class (ProjectScreens' class workspace).
ClassScreenWorkspace {
    id: workspace
    transcriptContent: Component {
        ClassLectureTranscriptPane {
            id: lectureTranscript
            // As tall as the screen's viewport, so its list scrolls inside it; owned by this
            // content, so playback ends with the transcript tab.
            implicitHeight: Math.max(360, workspace.viewportHeight - 36)
            model: LectureTranscriptScreens.transcript(workspace.model, lectureTranscript)
        }
    }
}
