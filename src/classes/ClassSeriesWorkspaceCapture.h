#pragma once

#include "backend/models/NativeCaptureUploadJob.h"
#include "platform/Tasks.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class ClassSeriesWorkspaceActivity;
class ClassSeriesWorkspaceCommands;
class NativeSessionStore;

// The lectures the class page captures: a recording that joins the class once saved, and a
// chosen audio or video file uploaded as a new lecture whose class link is still to be
// confirmed (the pending capture). The page joins and shows what it brings. Main thread only.
class ClassSeriesWorkspaceCapture : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The class page's model makes its capture.")

    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pageChanged)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY pageChanged)

public:
    // Runs `step` once the account has a session, unless the page moved on meanwhile.
    using SignedIn = std::function<QCoro::Task<Tasks::Attempt<void>>(quint64 round, std::function<QCoro::Task<>()> step)>;

    ClassSeriesWorkspaceCapture(const ClassSeriesWorkspaceCommands &commands, ClassSeriesWorkspaceActivity &activity,
                                NativeSessionStore *sessions, SignedIn signedIn, QObject *parent = nullptr);

    const std::optional<NativeCaptureResult> &pending() const { return m_pending; }
    bool hasPending() const { return m_pending.has_value(); }
    // The class link was confirmed, or another class starts.
    void clearPending() { m_pending.reset(); }
    QString pendingText() const;

    // Starts a recording for this class; `recorded` once the saved lecture joined it.
    void startRecording(const QString &projectId, const QString &ownerUserId);
    // Opens the file chooser; `chosen` with the picked file.
    void choose();
    // Uploads the file as a new lecture of the account with the page busy meanwhile; the
    // uploaded session's id, which the session list shows and the page still has to join. None
    // when it failed (the page's message says why) or the page moved on.
    QCoro::Task<std::optional<QString>> upload(QString path);

signals:
    void recorded(const QString &sessionId);
    void chosen(const QString &path);
    // The page changed (this part with it or not): what QML reads here is read again.
    void pageChanged();

private:
    const ClassSeriesWorkspaceCommands &m_commands;
    ClassSeriesWorkspaceActivity &m_activity;
    QPointer<NativeSessionStore> m_sessions;
    SignedIn m_signedIn;
    std::optional<NativeCaptureResult> m_pending;
};
