#pragma once

// Capture jobs of the stand-in backend: an uploaded recording becomes a job that moves through
// its stages over a few seconds and ends in a session with a transcript and notes.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <tuple>

class LocalBackend;

namespace CaptureJobs {

// A capture id is one plain path segment made of letters, digits, "-" and "_".
bool isValidCaptureId(const QString &id);
// Starts (or returns the running) job of the capture for the user. info: "title", "purpose",
// "durationMs", "size".
QJsonObject start(LocalBackend &b, const QString &userId, const QString &captureId, const QJsonObject &info);
// The user's job of the capture after moving it on to where its age puts it; empty when none.
QJsonObject current(LocalBackend &b, const QString &userId, const QString &captureId);
// The session object of a finished job; empty when it has none yet.
QJsonObject sessionOf(LocalBackend &b, const QJsonObject &job);
// When the transcription, the writing and the saving of a job end, in milliseconds after its
// start: three seconds in all, or the job's "run_ms" (a demo job that takes a minute).
std::tuple<qint64, qint64, qint64> stageEnds(const QJsonObject &job);
// How many parts a long recording is transcribed in; 0 for a short one.
int partCount(const QJsonObject &job);
// The "processing" object of a long recording's running job (parts and a heartbeat); empty else.
QJsonObject processing(LocalBackend &b, const QJsonObject &job);
// The session row a new job is listed under while it runs (processing, no transcript); the
// finished session replaces it under the same id. Empty when the row exists already.
QJsonObject processingRow(LocalBackend &b, const QJsonObject &job);
// The reply a finished or running job gives (202 while it runs, 200 with the session at the end).
QPair<int, QJsonObject> replyFor(LocalBackend &b, const QJsonObject &job);

} // namespace CaptureJobs
