/*
 * Turns recorder state into the texts, glyph names and choices that the screens draw. The
 * functions are static and keep nothing between calls. Phase, mode and problem kind arrive as
 * plain integers or strings and are compared with the recorder's enum values or fixed names, and a
 * final return covers whatever did not match. Where several conditions can hold at once, the first
 * test that matches wins, so the order of the tests is part of the rule.
 */
#include "RecorderViewRules.h"

#include "backend/models/NativeSessionRecord.h"
#include "design/Format.h"
#include "recorder/RecorderController.h"
#include "recorder/SaveFailureText.h"

namespace {
const QString kJoin = QStringLiteral("  \u2022  ");
}

QString RecorderViewRules::statusText(int phase, const QString &notice, bool isPaused, const QString &modeId,
                                      bool capturesSystemAudio)
{
    // Finishing outranks everything else: a notice or a pause left over from the recording must
    // not hide that the audio is being completed. The cast is needed because the phase arrives
    // from QML as an integer.
    if (phase == int(RecorderController::Phase::Finishing))
        return QStringLiteral("Finishing the audio\u2026");
    // A notice replaces the paused and mode texts, so a paused recording that also has a notice
    // shows the notice.
    if (!notice.isEmpty())
        return notice;
    if (isPaused)
        return QStringLiteral("Paused");
    // Meeting is the default and also covers a mode id not tested below. A lecture with system
    // audio gives "Recording lecture · mic and computer audio".
    QString mode = QStringLiteral("Recording meeting");
    if (modeId == rawValue(RecordingMode::microphone))
        mode = QStringLiteral("Recording microphone");
    else if (modeId == rawValue(RecordingMode::lecture))
        mode = QStringLiteral("Recording lecture");
    return mode + QStringLiteral(" \u00b7 ")
        + (capturesSystemAudio ? QStringLiteral("mic and computer audio") : QStringLiteral("mic"));
}

QString RecorderViewRules::cardAccessibilityLabel(const QString &modeId)
{
    return modeId == rawValue(RecordingMode::lecture) ? QStringLiteral("Recording lecture")
                                                      : QStringLiteral("Recording meeting");
}

QString RecorderViewRules::problemTitle(const QString &kind)
{
    if (kind == QLatin1String("microphoneDenied"))
        return QStringLiteral("Microphone is turned off");
    if (kind == QLatin1String("screenRecordingNeeded"))
        return QStringLiteral("Allow computer audio");
    // Reached for "failed" and for any other kind, including the empty one when there is no
    // problem.
    return QStringLiteral("Recording could not start");
}

QString RecorderViewRules::problemExplanation(const QString &kind, const QString &message)
{
    if (kind == QLatin1String("microphoneDenied"))
        return QStringLiteral("Turn on an input device for Tovrin in Sound settings.");
    if (kind == QLatin1String("screenRecordingNeeded"))
        return QStringLiteral("To hear the other people in a call, choose an output device in Sound settings, "
                              "then start again. Only audio is recorded, never the screen.");
    // Only a failed start carries its own sentence; the two permission kinds are created with an
    // empty message, so their texts have to be fixed ones above.
    return message;
}

QStringList RecorderViewRules::problemButtons(const QString &kind)
{
    if (kind == QLatin1String("microphoneDenied"))
        return {QStringLiteral("Open Sound Settings")};
    // The order matters because the first title is the primary button; "Microphone only" is the
    // way to go on without computer audio.
    if (kind == QLatin1String("screenRecordingNeeded"))
        return {QStringLiteral("Open Sound Settings"), QStringLiteral("Microphone only")};
    // A plain failure offers no button, since no setting is known to cure it.
    return {};
}

QString RecorderViewRules::soundSettingsHint()
{
    return QStringLiteral("No sound settings program was found. Open your desktop's Sound settings, or a volume "
                          "control such as pavucontrol, and choose an input and an output device.");
}

QString RecorderViewRules::recordingGlyph(const QString &modeId)
{
    if (modeId == rawValue(RecordingMode::microphone))
        return QStringLiteral("mic");
    if (modeId == rawValue(RecordingMode::lecture))
        return QStringLiteral("graduationcap");
    return QStringLiteral("waveform");
}

QString RecorderViewRules::recordingMetaText(const RecordingManifest &recording)
{
    // Day and length come first, and "Saved" follows only for a saved recording, so an unsaved row
    // has two parts and one separator.
    QStringList parts{Format::day(recording.createdAt), Format::length(recording.durationMs)};
    if (recording.state == RecordingState::saved)
        parts << QStringLiteral("Saved");
    return parts.join(kJoin);
}

QString RecorderViewRules::recordingStatusLine(const RecordingManifest &recording, bool hasStatus)
{
    // An empty line leaves the place to the status that the row already shows.
    if (hasStatus)
        return {};
    // The saved note loses its "Saved. " because recordingMetaText() already says so. The text is
    // removed from a copy, so the manifest keeps its note.
    if (recording.state == RecordingState::saved)
        return QString(recording.savedNote).remove(QStringLiteral("Saved. "));
    // A save error is tested before the interruption: for a recovered recording whose later save
    // failed, the failure is the newer and more useful news.
    if (!recording.lastError.isEmpty())
        return SaveFailureText::line(recording.lastError, recording.awaitingAutoSave);
    if (recording.wasInterrupted)
        return QStringLiteral("Recovered after an interruption. Not saved yet.");
    return QStringLiteral("Not saved yet.");
}

QString RecorderViewRules::trailingControl(const RecordingManifest &recording, bool hasStatus)
{
    if (hasStatus)
        return QStringLiteral("status");
    if (recording.state == RecordingState::saved)
        return QStringLiteral("open");
    // A recorded error or a pending automatic save means that saving has already been set going,
    // so the control offers it again rather than for the first time.
    if (!recording.lastError.isEmpty() || recording.awaitingAutoSave)
        return QStringLiteral("saveAgain");
    return QStringLiteral("save");
}

QString RecorderViewRules::menuEntry(const RecordingManifest &recording)
{
    return recording.state == RecordingState::saved ? QStringLiteral("Open in Tovrin on the web")
                                                    : QStringLiteral("Show audio in file manager");
}

QString RecorderViewRules::deleteTitle(bool saved)
{
    // The wording follows what is lost: a saved recording only leaves this computer, while for an
    // unsaved one this is the only copy.
    return saved ? QStringLiteral("Remove this recording from this computer?") : QStringLiteral("Delete this recording?");
}

QString RecorderViewRules::deleteMessage(bool saved)
{
    return saved ? QStringLiteral("It stays in Tovrin on the web and on your iPhone.")
                 : QStringLiteral("It has not been saved to Tovrin. Deleting it removes the only copy of this audio.");
}

QString RecorderViewRules::deleteButton(bool saved)
{
    return saved ? QStringLiteral("Remove") : QStringLiteral("Delete recording");
}

QVariantList RecorderViewRules::listedRecordings(const QVariantList &recordings, bool unsavedOnly)
{
    if (!unsavedOnly)
        return recordings;
    QVariantList out;
    for (const QVariant &v : recordings) {
        // Only an entry that is a manifest in the saved state is dropped; an entry of another type
        // stays in the list.
        if (v.canConvert<RecordingManifest>() && v.value<RecordingManifest>().state == RecordingState::saved)
            continue;
        out << v;
    }
    return out;
}

QString RecorderViewRules::failedMetaText(const QString &occurredAt, const QString &createdAt, qint64 durationMs)
{
    QStringList parts;
    // The creation time stands in only when occurredAt is empty. A text that gives no date adds no
    // day, so the result can be the length alone or empty.
    if (const auto when = NativeSessionRecord::date(occurredAt.isEmpty() ? createdAt : occurredAt))
        parts << Format::day(*when);
    if (durationMs > 0)
        parts << Format::length(durationMs);
    return parts.join(kJoin);
}

QString RecorderViewRules::failureLine(const QString &captureFailure)
{
    // The reason is added only when a sentence can be drawn from the failure text; otherwise the
    // row states the bare fact.
    if (const auto sentence = SaveFailureText::serverSentence(captureFailure))
        return QStringLiteral("Not created: ") + *sentence;
    return QStringLiteral("Not created");
}
