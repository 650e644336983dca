#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The fixed type scale: every text style has one pixel size, whatever the user's text size.
class TovrinFont : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum TextStyle {
        LargeTitle, Title, Title2, Title3, Headline, Body, Callout, Subheadline, Footnote,
        Caption, Caption2
    };
    Q_ENUM(TextStyle)

    static TovrinFont *create(QQmlEngine *, QJSEngine *);

    static qreal size(int style);
    // The system font at the style's size and the given weight (QFont::Weight or a CSS weight).
    Q_INVOKABLE static QFont tovrinStyle(int style, int weight = QFont::Normal);
    // The system font at any pixel size, fractions included.
    Q_INVOKABLE static QFont font(qreal pixelSize, int weight = QFont::Normal);
    Q_INVOKABLE static qreal pixelSize(int style) { return size(style); }

private:
    using QObject::QObject;
};

// The five fixed fonts of sheets, forms and lists.
class MacType : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QFont pageTitle READ pageTitle CONSTANT)
    Q_PROPERTY(QFont section READ section CONSTANT)
    Q_PROPERTY(QFont body READ body CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont detail READ detail CONSTANT)

public:
    static MacType *create(QQmlEngine *, QJSEngine *);

    static QFont pageTitle() { return TovrinFont::font(20, QFont::DemiBold); }
    static QFont section() { return TovrinFont::font(14, QFont::DemiBold); }
    static QFont body() { return TovrinFont::font(13.5, QFont::Normal); }
    static QFont bodyMedium() { return TovrinFont::font(13.5, QFont::Medium); }
    static QFont detail() { return TovrinFont::font(12, QFont::Normal); }

private:
    using QObject::QObject;
};
