#pragma once

#include <QString>
#include <optional>

// The class page's sheets beside the library: the members sheet, and the confirmation of taking a
// lecture out with the lecture it asks about.
class ClassSeriesWorkspaceSheets
{
public:
    bool showMembers() const { return m_showMembers; }
    // Each setter says whether what shows changed.
    bool setShowMembers(bool show);
    bool showRemove() const { return m_showRemove; }
    bool setShowRemove(bool show);
    const std::optional<QString> &removeID() const { return m_removeID; }
    // Asks to confirm taking out this lecture.
    bool askRemove(const QString &sessionId);
    void reset();

private:
    bool m_showMembers = false;
    bool m_showRemove = false;
    std::optional<QString> m_removeID;
};
