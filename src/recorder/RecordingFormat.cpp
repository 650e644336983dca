/*
 * Passes the time text through from AudioLevelMonitor to QML.
 */
#include "recorder/RecordingFormat.h"

#include "recorder/AudioLevelMonitor.h"

QString RecordingFormat::formattedTime(double seconds)
{
    return AudioLevelMonitor::formattedTime(seconds);
}
