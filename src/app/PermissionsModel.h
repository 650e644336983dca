#pragma once

#include <QObject>
#include <QQmlEngine>

#include <utility>

class AudioBackend;
class Defaults;
class QTimer;

// The two things recording needs, and whether the first-run setup is finished. On Linux the
// microphone counts as allowed when the sound server has a default input, computer audio when
// the default output has a monitor; asking again re-checks.
class PermissionsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Status microphone READ microphone NOTIFY statusChanged)
    Q_PROPERTY(Status computerAudio READ computerAudio NOTIFY statusChanged)
    Q_PROPERTY(bool allAllowed READ allAllowed NOTIFY statusChanged)
    Q_PROPERTY(bool isDone READ isDone NOTIFY isDoneChanged)
    Q_PROPERTY(bool isWatching READ isWatching NOTIFY watchingChanged)
public:
    enum class Status { NotAsked, Allowed, NotAllowed };
    Q_ENUM(Status)

    // backend/defaults: nullptr for the process-wide ones. No default for backend: QML would build
    // its own instance of a default-constructible singleton instead of taking shared().
    explicit PermissionsModel(AudioBackend *backend, Defaults *defaults = nullptr, QObject *parent = nullptr);
    static PermissionsModel &shared();
    static PermissionsModel *create(QQmlEngine *, QJSEngine *);

    Status microphone() const { return probed().first; }
    Status computerAudio() const { return probed().second; }
    bool allAllowed() const { return microphone() == Status::Allowed && computerAudio() == Status::Allowed; }
    bool isDone() const { return m_isDone; }
    bool isWatching() const { return m_timer != nullptr; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void requestAll();
    Q_INVOKABLE void requestMicrophone();
    Q_INVOKABLE void requestComputerAudio();
    Q_INVOKABLE void startWatching();
    Q_INVOKABLE void stopWatching();
    Q_INVOKABLE void finish();
    // Starts the sound settings program; false when none is installed.
    Q_INVOKABLE bool openSoundSettings();

signals:
    void statusChanged();
    void isDoneChanged();
    void watchingChanged();

private:
    AudioBackend &backend() const;
    Defaults &defaults() const;
    // Asks the sound server; a finished setup asks only when a status is first read, so the
    // window does not wait for the server at start.
    std::pair<Status, Status> probe() const;
    std::pair<Status, Status> probed() const;

    AudioBackend *m_backend;
    Defaults *m_defaults;
    mutable bool m_probed = false;
    mutable Status m_microphone = Status::NotAsked;
    mutable Status m_computerAudio = Status::NotAsked;
    bool m_isDone = false;
    bool m_askedMicrophone = false;
    QTimer *m_timer = nullptr;
};
