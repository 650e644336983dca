#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Defaults;

// The width of the resizable chat panel beside a session or project: the user's stored width,
// clamped to what the screen area allows, and the drag on the panel's edge. The stored width is
// written only when a drag ends; a narrower window clamps it at layout without changing it.
class TovrinChatPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The width offered to the whole screen area (content, edge and panel).
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY widthChanged)
    Q_PROPERTY(qreal savedWidth READ savedWidth NOTIFY widthChanged)
    Q_PROPERTY(qreal limit READ limit NOTIFY widthChanged)
    Q_PROPERTY(qreal panelWidth READ panelWidth NOTIFY widthChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY widthChanged)

public:
    static constexpr const char *storageKey = "macChatPanelWidth";
    static constexpr qreal defaultWidth = 420;
    static constexpr qreal minimumWidth = 340;
    static constexpr qreal maximumWidth = 720;
    static constexpr qreal contentReserve = 460;
    // The content beside the panel is at most this wide, centred in what is left to it.
    static constexpr qreal contentMaxWidth = 728;

    // The QML constructor: the user-defaults store of the running application.
    explicit TovrinChatPanelModel(QObject *parent = nullptr);
    TovrinChatPanelModel(Defaults &defaults, QObject *parent = nullptr);

    static qreal widthLimit(qreal availableWidth);
    static qreal panelWidth(qreal limit, std::optional<qreal> dragWidth, qreal savedWidth);
    static qreal dragWidth(qreal start, qreal translation, qreal limit);

    qreal availableWidth() const { return m_available; }
    void setAvailableWidth(qreal width);
    qreal savedWidth() const;
    qreal limit() const { return widthLimit(m_available); }
    qreal panelWidth() const { return panelWidth(limit(), m_dragWidth, savedWidth()); }
    bool dragging() const { return m_dragWidth.has_value(); }

    // A drag on the edge moved by `translation` (points, rightwards positive) since it began;
    // dragging to the left widens the panel.
    Q_INVOKABLE void dragChanged(qreal translation);
    // The drag ended: its width is stored.
    Q_INVOKABLE void dragEnded();

signals:
    void widthChanged();

private:
    Defaults &m_defaults;
    qreal m_available = 0;
    std::optional<qreal> m_dragWidth;
    std::optional<qreal> m_dragStart;
};
