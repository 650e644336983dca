#pragma once

#include "app/shell/SidebarRow.h"
#include "app/shell/TovrinMacSidebarModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The sidebar's two lists as rows: the sessions (with the recordings being handed over on top)
// and the projects with their classes' exam sheets and lectures, built from the stores and the
// shell's pieces the sidebar model holds, and marked by what the shown screen opens.
class SidebarRowsBuilder
{
public:
    struct SessionRows
    {
        QList<SidebarRow> rows;
        int uploading = 0;
        bool anythingLoading = false;
    };
    struct ProjectRows
    {
        QList<SidebarRow> rows;
        int count = 0;
        int height = 0;
    };
    // What the shown screen opens: the project, exam sheet and lecture ids.
    struct Opened
    {
        std::optional<QString> project;
        std::optional<QString> exams;
        std::optional<QString> lecture;
    };

    // The dependencies must outlive the builder.
    explicit SidebarRowsBuilder(const TovrinMacSidebarModel::Dependencies &dependencies) : m_deps(dependencies) {}

    // The pinned ones first; `opened` is the session the shown screen opens, `profile` the
    // signed-in account's id (what it may delete). A session's time is left unlabelled.
    SessionRows sessionRows(const std::optional<QString> &opened, const QString &profile) const;
    ProjectRows projectRows(const Opened &opened, const QString &profile) const;

private:
    const TovrinMacSidebarModel::Dependencies &m_deps;
};
