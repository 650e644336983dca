#pragma once

#include <QObject>
#include <algorithm>
#include <QtQml/qqmlregistration.h>

// The project chat's measures as its QML asks them.
class ProjectChatLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ProjectChatLayout(QObject *parent = nullptr) : QObject(parent) {}

    static constexpr qreal maxContentWidth = 728;

    // The chat's content is at most 728 wide and centred in the panel.
    Q_INVOKABLE static qreal contentWidth(qreal panelWidth) { return panelWidth < 0 ? 0 : std::min(panelWidth, maxContentWidth); }
    Q_INVOKABLE static qreal contentX(qreal panelWidth) { return (std::max<qreal>(panelWidth, 0) - contentWidth(panelWidth)) / 2; }
    // Rows of the "Who should reply?" sheet: 42 each plus 120, at most 420.
    Q_INVOKABLE static qreal pickerHeight(int candidates) { return std::min<qreal>(42.0 * candidates + 120, 420); }
};
