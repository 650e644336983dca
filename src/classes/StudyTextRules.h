#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The choice the study text view makes for a text: native text with inline bold and italic, or
// the rich renderer for anything more.
class StudyTextRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static bool rich(const QString &text);
    Q_INVOKABLE static QString inlineHtml(const QString &text);
    // The renderer's size for a font of that size and weight.
    Q_INVOKABLE static int renderSize(qreal pointSize, int weight);
};
