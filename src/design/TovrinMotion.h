#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class ReducedMotion;

// Whether the screens should play their motion: the one place QML reads the desktop's
// reduce-motion wish from, in every area. The application makes it follow the desktop's reader;
// tests set it directly.
class TovrinMotion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    static TovrinMotion &shared();
    static TovrinMotion *create(QQmlEngine *, QJSEngine *);

    bool reduceMotion() const { return m_reduce; }
    void setReduceMotion(bool reduce);
    // Takes the reader's value now and on each of its changes; null stops following.
    void follow(ReducedMotion *reader);

signals:
    void reduceMotionChanged();

private:
    // Only through shared(): QML makes the type with create(), not a copy of its own.
    explicit TovrinMotion(QObject *parent = nullptr) : QObject(parent) {}

    bool m_reduce = false;
    QPointer<ReducedMotion> m_reader;
};
