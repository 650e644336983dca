#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The class page's sheets beside the library: the members sheet, and the confirmation of taking a
// lecture out with the lecture it asks about.
class ClassSeriesWorkspaceSheets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The class page's model makes its sheets.")

    Q_PROPERTY(bool showMembers READ showMembers WRITE setShowMembers NOTIFY pageChanged)
    Q_PROPERTY(bool showRemove READ showRemove WRITE setShowRemove NOTIFY pageChanged)

public:
    using QObject::QObject;

    bool showMembers() const { return m_showMembers; }
    // Each setter tells `changed` when what shows changed.
    void setShowMembers(bool show);
    bool showRemove() const { return m_showRemove; }
    void setShowRemove(bool show);
    const std::optional<QString> &removeID() const { return m_removeID; }
    // Asks to confirm taking out this lecture.
    void askRemove(const QString &sessionId);
    // Silent: the page tells.
    void reset();

signals:
    void changed();
    // The page changed (this part with it or not): what QML reads here is read again.
    void pageChanged();

private:
    bool m_showMembers = false;
    bool m_showRemove = false;
    std::optional<QString> m_removeID;
};
