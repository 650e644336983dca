#pragma once

#include "platform/KeyedListModel.h"
#include "projects/TeammateAskViewBase.h"

#include <QStringList>
#include <QUrl>

// One link of an answer as the result view shows it.
struct ProjectAskLinkRow
{
    QString text;
    QString title;
    QUrl url;
    bool operator==(const ProjectAskLinkRow &) const = default;
};

// One reply file as the result view shows it.
struct ProjectAskFileRow
{
    QString path;
    QString name;
    QString sizeLabel;
    bool operator==(const ProjectAskFileRow &) const = default;
};

// The summed-up answer of an ask (read live from the store): summary, changes, links (only
// http and https addresses with a host), files, the next move and what is still open. A file
// is downloaded and handed to the desktop, one at a time; a file that could run is shown in
// its folder instead.
class ProjectAskResultModel : public TeammateAskViewBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString askId READ askId WRITE setAskId NOTIFY viewChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY viewChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY viewChanged)
    Q_PROPERTY(QStringList changes READ changes NOTIFY viewChanged)
    Q_PROPERTY(QAbstractListModel *links READ links CONSTANT)
    Q_PROPERTY(QAbstractListModel *files READ files CONSTANT)
    Q_PROPERTY(QString nextMove READ nextMove NOTIFY viewChanged)
    Q_PROPERTY(QString ownerSuffix READ ownerSuffix NOTIFY viewChanged)
    Q_PROPERTY(QString stillNeeded READ stillNeeded NOTIFY viewChanged)
    Q_PROPERTY(QString opening READ opening NOTIFY openingChanged)
    Q_PROPERTY(QString openError READ openError NOTIFY openingChanged)

public:
    explicit ProjectAskResultModel(QObject *parent = nullptr);

    QString askId() const { return m_askId; }
    void setAskId(const QString &id);
    // Shows this ask as it is now, no longer following the store (the detail sheet's copy).
    void setAsk(const ProjectAsk &ask);
    bool hasResult() const;
    QString summary() const;
    QStringList changes() const;
    QAbstractListModel *links() { return &m_links; }
    QAbstractListModel *files() { return &m_files; }
    QString nextMove() const;
    QString ownerSuffix() const;
    QString stillNeeded() const;
    QString opening() const { return m_opening; }
    QString openError() const { return m_openError; }

    // The link's title, or none when the text is not an address the application opens.
    static std::optional<ProjectAskLinkRow> linkRow(const QString &text);

    Q_INVOKABLE bool openLink(const QString &text);
    Q_INVOKABLE void openFile(const QString &path);

signals:
    void openingChanged();

protected:
    void refresh() override;

private:
    QString m_askId;
    bool m_frozen = false;
    std::optional<ProjectAsk> m_ask;
    KeyedListModel<ProjectAskLinkRow> m_links;
    KeyedListModel<ProjectAskFileRow> m_files;
    QString m_opening;
    QString m_openError;
};
