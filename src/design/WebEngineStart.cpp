#include "design/WebEngineStart.h"

#include <QOpenGLContext>
#include <QQmlEngine>

// Qt's own setter behind Qt::AA_ShareOpenGLContexts (exported by Qt GUI, not in its public
// headers).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

WebEngineStart *WebEngineStart::create(QQmlEngine *engine, QJSEngine *)
{
    return new WebEngineStart(engine);
}

void WebEngineStart::prepare()
{
    if (QOpenGLContext::globalShareContext())
        return;
    // Kept for the life of the application, as the one Qt makes would be. Where OpenGL cannot
    // start it stays there uncreated, with the format it asked for: all the web engine reads of
    // it when it does not render with OpenGL.
    auto *context = new QOpenGLContext;
    context->create();
    qt_gl_set_global_share_context(context);
}
