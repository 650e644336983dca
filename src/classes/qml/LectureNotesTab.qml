import QtQuick
import Tovrin.Design

// The study notes tab of a lecture: the controls (topics and reading time, the materials bar,
// the topic search), the topic cards, the pages the lecture left out and the questions asked in
// class. The page that hosts it gives the notes model and, optionally, its materials bar.
Column {
    id: root
    required property LectureNotesModel notes
    // The lecture materials bar, built by the host.
    property Component materialsBar: null

    spacing: 20
}
