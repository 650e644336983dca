#pragma once

#include "platform/KeyedListModel.h"
#include "projects/TeammateAskMembersModel.h"
#include "projects/ProjectAskResultModel.h"
#include "projects/TeammateAskViewBase.h"

#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <functional>

// The recipient answers an ask: notes, links and up to three files (uploaded one after another
// as they are picked), sent as one "reply"; or "Not me" passes it to another teammate.
class ProjectAskReplySheetModel : public TeammateAskViewBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString askId READ askId WRITE setAskId NOTIFY viewChanged)
    Q_PROPERTY(QString requesterLine READ requesterLine NOTIFY viewChanged)
    Q_PROPERTY(QString request READ request NOTIFY viewChanged)
    Q_PROPERTY(QString deliverable READ deliverable NOTIFY viewChanged)
    Q_PROPERTY(QString sourcesLine READ sourcesLine NOTIFY viewChanged)
    Q_PROPERTY(QAbstractListModel *others READ others CONSTANT)
    Q_PROPERTY(bool hasOthers READ hasOthers NOTIFY viewChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY fieldsChanged)
    Q_PROPERTY(QString links READ links WRITE setLinks NOTIFY fieldsChanged)
    Q_PROPERTY(QAbstractListModel *files READ files CONSTANT)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY fieldsChanged)
    Q_PROPERTY(QString uploading READ uploading NOTIFY fieldsChanged)
    // The action under way (None while idle).
    Q_PROPERTY(Action busy READ busy NOTIFY fieldsChanged)
    Q_PROPERTY(QString error READ error NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY fieldsChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY fieldsChanged)
    Q_PROPERTY(QString addTitle READ addTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    // The file dialog's filters, from the types a reply file may have.
    Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT)

public:
    enum class Action { None, Reply, Pass };
    Q_ENUM(Action)

    static constexpr int fileLimit = 3;

    explicit ProjectAskReplySheetModel(QObject *parent = nullptr);

    QString askId() const { return m_askId; }
    void setAskId(const QString &id);
    void open(const ProjectAsk &ask, const QList<ProjectAskMember> &members);
    QString requesterLine() const;
    QString request() const;
    QString deliverable() const;
    QString sourcesLine() const;
    QAbstractListModel *others() { return &m_others; }
    const QList<ProjectAskMember> &otherList() const { return m_others.records(); }
    bool hasOthers() const { return m_others.rowCount() > 0; }
    QString notes() const { return m_notes; }
    void setNotes(const QString &text);
    QString links() const { return m_links; }
    void setLinks(const QString &text);
    QAbstractListModel *files() { return &m_files; }
    int fileCount() const { return int(m_fileList.size()); }
    QString uploading() const { return m_uploading; }
    Action busy() const { return m_busy; }
    QString error() const { return m_error; }
    bool canSend() const;
    bool canAdd() const;
    QString addTitle() const;
    QString hint() const;
    QStringList nameFilters() const;

    // "Add file": the picker, then add() with what the user picked.
    Q_INVOKABLE void chooseFiles();
    // Uploads the picked files one after another (the count limit first).
    Q_INVOKABLE void add(const QList<QUrl> &urls);
    QCoro::Task<> addFiles(QList<QUrl> urls);
    // One upload with the account's token, as the picker hands the files in.
    static QCoro::Task<ProjectAskFile> upload(QPointer<ProjectAsksStore> asks, ProjectRowData project, QString askId,
                                              QString path);
    Q_INVOKABLE void removeFile(const QString &path);
    Q_INVOKABLE void send();
    Q_INVOKABLE void pass(const QString &memberId);

signals:
    void fieldsChanged();
    void dismiss();
    // "Reply sent to <name>." or "Passed on to <name>."
    void done(const QString &notice);

protected:
    void refresh() override;

private:
    void run(Action action, const QJsonObject &body, const QString &notice);
    // Busy with the action until one of the callbacks below runs.
    void begin(Action action);
    std::function<void(const ProjectAsk &)> finished(const QString &notice);
    std::function<void(const QString &)> failed();
    void setFiles(QList<ProjectAskFile> files);

    QString m_askId;
    std::optional<ProjectAsk> m_ask;
    TeammateAskMembersModel m_others;
    QString m_notes;
    QString m_links;
    QList<ProjectAskFile> m_fileList;
    KeyedListModel<ProjectAskFileRow> m_files;
    QString m_uploading;
    Action m_busy = Action::None;
    QString m_error;
};
