/*
 * Holds one reduce-motion flag shared by C++ and QML, set directly or copied from a followed
 * reader whenever that reader signals a change.
 */
#include "design/TovrinMotion.h"

#include "platform/ReducedMotion.h"

#include <QQmlEngine>

TovrinMotion &TovrinMotion::shared()
{
    static TovrinMotion *instance = new TovrinMotion;
    return *instance;
}

TovrinMotion *TovrinMotion::create(QQmlEngine *, QJSEngine *)
{
    // Without this the engine would own the object and delete it, leaving shared() with a dangling
    // pointer.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void TovrinMotion::setReduceMotion(bool reduce)
{
    if (m_reduce == reduce)
        return;
    m_reduce = reduce;
    emit reduceMotionChanged();
}

void TovrinMotion::follow(ReducedMotion *reader)
{
    if (m_reader == reader)
        return;
    // Otherwise the old reader's changes would still trigger the lambda below.
    if (m_reader)
        disconnect(m_reader, nullptr, this, nullptr);
    m_reader = reader;
    if (!reader)
        return;
    connect(reader, &ReducedMotion::reduceMotionChanged, this, [this] {
        if (m_reader)
            setReduceMotion(m_reader->reduceMotion());
    });
    setReduceMotion(reader->reduceMotion());
}
