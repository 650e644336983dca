import QtQuick
import Tovrin.Design

// The live level strip of a running recording.
CompactWaveformCanvas {
    barWidth: 3
    spacing: 3
    sampleInterval: 0.1
    Accessible.role: Accessible.Graphic
    Accessible.name: "Live audio waveform"
}
