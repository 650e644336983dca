#pragma once

#include "projects/ProjectChatRules.h"
#include "projects/TeammateAskMembersModel.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// The project Ask composer's teammates: the "@" list a draft opens, with its highlighted row,
// and the "Who should reply?" picker, each also as a list model for the screen's list views.
// The chat that owns it moves the highlight and opens the picker; the screen reads them here.
// Main thread only.
class ProjectAskMentions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The project chat's view model makes it.")

    // The highlighted row of the "@" list.
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    // The "Who should reply?" picker: {label, title, note, candidates [{name, email, initial}]},
    // empty while no picker is shown.
    Q_PROPERTY(QVariantMap picker READ pickerMap NOTIFY pickerChanged)
    // The same members as list models (roles memberId, name, email) for the list views.
    Q_PROPERTY(QAbstractListModel *mentionRows READ mentionRows CONSTANT)
    Q_PROPERTY(QAbstractListModel *pickerRows READ pickerRows CONSTANT)

public:
    // `askable`: the teammates who can be asked now, the user among them.
    explicit ProjectAskMentions(std::function<QList<ProjectChatMember>()> askable, QObject *parent = nullptr);

    // The askable members the draft's "@word" matches; none unless the draft begins with "@".
    QList<ProjectChatMember> options(const QString &draft) const;
    // {name, email, initial} maps of members, as the screen's lists read them.
    static QVariantList maps(const QList<ProjectChatMember> &members);

    int index() const { return m_index; }
    // False when it was the index already.
    bool setIndex(int index);
    // The index an arrow key moves the highlight to (wrapping); none without a list.
    std::optional<int> below(const QString &draft) const;
    std::optional<int> above(const QString &draft) const;
    // The highlighted row of the draft's list, -1 without rows.
    int highlighted(const QString &draft) const;
    // The row of this member in the draft's list, -1 when none.
    int rowOf(const QString &draft, const QString &memberId) const;

    const std::optional<ProjectChatRoute> &picker() const { return m_picker; }
    void setPicker(std::optional<ProjectChatRoute> picker);
    // {label, title, note, candidates}; empty while no picker shows.
    QVariantMap pickerMap() const;
    // The picker's candidate with this id, -1 when none (or no picker).
    int candidateOf(const QString &memberId) const;

    TeammateAskMembersModel *mentionRows() { return &m_mentionRows; }
    TeammateAskMembersModel *pickerRows() { return &m_pickerRows; }
    // The mention rows become the draft's list.
    void publish(const QString &draft) { m_mentionRows.setRecords(options(draft)); }

signals:
    void indexChanged();
    void pickerChanged();

private:
    std::function<QList<ProjectChatMember>()> m_askable;
    int m_index = 0;
    std::optional<ProjectChatRoute> m_picker;
    TeammateAskMembersModel m_mentionRows;
    TeammateAskMembersModel m_pickerRows;
};
