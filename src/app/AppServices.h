#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "navigation/Navigator.h"
#include "recorder/RecorderController.h"

#include <QCoroTask>
#include <functional>

class AppModel;
class MacNotifications;

// What the window's screens reach of the running application: the application model's
// recorder, the signed-in window's navigator and the quit road.
class AppServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(RecorderController *recorder READ recorder NOTIFY recorderChanged)
    Q_PROPERTY(bool recorderIdle READ recorderIdle NOTIFY recorderIdleChanged)
    Q_PROPERTY(Navigator *navigator READ navigatorObject CONSTANT)
public:
    static AppServices &shared();
    static AppServices *create(QQmlEngine *, QJSEngine *);

    RecorderController *recorder() const { return m_recorder; }
    void setRecorder(RecorderController *recorder);
    bool recorderIdle() const;
    Navigator &navigator() { return m_navigator; }
    Navigator *navigatorObject() { return &m_navigator; }

    // Quits, keeping a running recording safe first.
    Q_INVOKABLE void quit();
    Q_INVOKABLE void openWebApplication();
    // The account's start-up (session renewal when due, then the account), once per session.
    Q_INVOKABLE void bootstrapAccount();

    // Hands the application model's and the recorder's notices to the local notifications, a
    // click on a notice with nothing to open to the main window, and sign-out's question whether
    // audio is still on its way to the capture upload queue.
    static void connectApplication(AppModel &model, MacNotifications &notices);
    // Posters of the two notice categories, as the model and the recorder call them.
    static std::function<QCoro::Task<bool>(QString title, QString body, QString identifier)>
    saveNoticePoster(MacNotifications &notices);
    static std::function<void(const QString &title, const QString &body, const QString &identifier)>
    recordingNoticePoster(MacNotifications &notices);

signals:
    void recorderChanged();
    void recorderIdleChanged();
    void quitRequested();

private:
    // Only shared(): QML would build a second instance of a default-constructible singleton.
    AppServices() = default;

    QPointer<RecorderController> m_recorder;
    Navigator m_navigator;
};
