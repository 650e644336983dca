import QtQuick
import Tovrin.Chat

// The row that shows the answer's phase while it is found and searched: its text and "…".
SessionTypingBubble {
    property string phase
    status: phase + "…"
}
