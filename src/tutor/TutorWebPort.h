#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// The two sides of the tutor's web view that meet in C++ only: the view (in the web view
// plugin) and its coordinator (here). The page's document-start script and the scripts that
// hand over the token carry the access token, so they never pass through QML.

// What the web view offers its coordinator.
class TutorWebPort
{
public:
    virtual ~TutorWebPort() = default;
    // The address of the document the main frame shows.
    virtual QUrl mainFrameUrl() const = 0;
    // Evaluates a script in the main frame; its result is not awaited.
    virtual void runJavaScript(const QString &script) = 0;
    // Evaluates a script in the main frame and calls `ran` (on the main thread) once it has run.
    // Until then, or until release(), the page stays open even when its view leaves the screen.
    // `ran` is never called once the page is closed.
    virtual void runJavaScript(const QString &script, std::function<void()> ran) = 0;
    // The page's messages reach nobody from now on.
    virtual void removeMessageHandlers() = 0;
    virtual void stopLoading() = 0;
    // The coordinator is done with the page: one kept open for a script may close now.
    virtual void release() = 0;
};

// What the coordinator offers the web view as it is made.
class TutorWebHost
{
public:
    virtual ~TutorWebHost() = default;
    // The script run at document creation in the main frame.
    virtual QString documentStartScript() const = 0;
    // The view is ready (`lifetime` is the object that ends with it); nullptr when it is gone.
    virtual void attachPort(TutorWebPort *port, QObject *lifetime) = 0;
    // The view is leaving the screen: the host says goodbye to the page now, while the port can
    // still keep the page open for the scripts it runs with a callback.
    virtual void viewClosing() = 0;
};

#define TutorWebHost_iid "org.tovrin.TutorWebHost/2"
Q_DECLARE_INTERFACE(TutorWebHost, TutorWebHost_iid)
