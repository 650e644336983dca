#pragma once

#include "recorder/RecordingManifest.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The texts and choices of the recorder's screens: the live card, the start-problem card, the
// local recordings list and the failed-session row. The screens only draw what these say.
class RecorderViewRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Live card. phase: RecorderController::Phase as an integer.
    Q_INVOKABLE static QString statusText(int phase, const QString &notice, bool isPaused, const QString &modeId,
                                          bool capturesSystemAudio);
    Q_INVOKABLE static QString cardAccessibilityLabel(const QString &modeId);

    // Start-problem card, by problem kind ("failed", "microphoneDenied", "screenRecordingNeeded").
    Q_INVOKABLE static QString problemTitle(const QString &kind);
    Q_INVOKABLE static QString problemExplanation(const QString &kind, const QString &message);
    // Button titles in order; the first is the primary one.
    Q_INVOKABLE static QStringList problemButtons(const QString &kind);
    // Shown when no sound settings program could be started.
    Q_INVOKABLE static QString soundSettingsHint();

    // Local recording row.
    Q_INVOKABLE static QString recordingGlyph(const QString &modeId);
    Q_INVOKABLE static QString recordingMetaText(const RecordingManifest &recording);
    Q_INVOKABLE static QString recordingStatusLine(const RecordingManifest &recording, bool hasStatus);
    // "open", "status", "saveAgain" or "save".
    Q_INVOKABLE static QString trailingControl(const RecordingManifest &recording, bool hasStatus);
    Q_INVOKABLE static QString menuEntry(const RecordingManifest &recording);
    Q_INVOKABLE static QString deleteTitle(bool saved);
    Q_INVOKABLE static QString deleteMessage(bool saved);
    Q_INVOKABLE static QString deleteButton(bool saved);
    // The recordings a list shows: all, or those not saved.
    Q_INVOKABLE static QVariantList listedRecordings(const QVariantList &recordings, bool unsavedOnly);

    // Failed session row.
    Q_INVOKABLE static QString failedMetaText(const QString &occurredAt, const QString &createdAt, qint64 durationMs);
    // captureFailure: an absent failure counts as the empty text.
    Q_INVOKABLE static QString failureLine(const QString &captureFailure);
};
