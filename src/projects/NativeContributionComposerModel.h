#pragma once

#include "platform/KeyedListModel.h"
#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// The assign-work sheet's state: the next step's text, the member search, the chosen member,
// and one save at a time through the tab's save operation. It never closes itself: the tab
// closes the sheet when its save succeeds. Main thread only.
class NativeContributionComposerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the contributions tab for its draft.")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
    Q_PROPERTY(QString sheetTitle READ sheetTitle CONSTANT)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY changed)
    Q_PROPERTY(QString sessionTitle READ sessionTitle CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *members READ membersModel CONSTANT)

public:
    using SaveOperation = std::function<QCoro::Task<>(QString title, ProjectCloudMember member)>;

    static constexpr int maxTitleLength = 2000; // user-perceived characters

    NativeContributionComposerModel(QString title, std::optional<ProjectCloudMember> member,
                                    std::optional<ProjectCloudTask> existing, QList<ProjectCloudMember> members,
                                    SaveOperation onSave, QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString search() const { return m_search; }
    void setSearch(const QString &search);
    QString selectedId() const { return m_selected ? m_selected->id : QString(); }
    const std::optional<ProjectCloudMember> &selected() const { return m_selected; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    bool isEdit() const { return m_existing.has_value(); }
    QString sheetTitle() const;
    QString saveTitle() const;
    QString sessionTitle() const { return m_existing ? m_existing->sourceSessionTitle : QString(); }
    // Shown over an empty list: no members at all, or none matching the search.
    QString emptyText() const;
    KeyedListModelBase *membersModel() { return &m_shown; }

    // The members shown: all while the search is empty, else those whose "name email" holds
    // the search, ignoring case.
    QList<ProjectCloudMember> filtered() const;
    bool canSave() const;

    Q_INVOKABLE void select(const QString &memberId);
    // The save button (and Return): hands the trimmed text and the chosen member to the tab.
    Q_INVOKABLE void save();

signals:
    void changed();

private:
    void refreshShown();

    QString m_title;
    QString m_search;
    std::optional<ProjectCloudMember> m_selected;
    std::optional<ProjectCloudTask> m_existing;
    QList<ProjectCloudMember> m_members;
    SaveOperation m_onSave;
    bool m_busy = false;
    QString m_error;
    KeyedListModel<ProjectCloudMember> m_shown;
};
