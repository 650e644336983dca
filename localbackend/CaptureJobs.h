#pragma once

// Capture jobs of the stand-in backend: an uploaded recording becomes a job that moves through
// its stages over a few seconds and ends in a session with a transcript and notes.

#include <QJsonObject>
#include <QString>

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
// The reply a finished or running job gives (202 while it runs, 200 with the session at the end).
QPair<int, QJsonObject> replyFor(LocalBackend &b, const QJsonObject &job);

} // namespace CaptureJobs
