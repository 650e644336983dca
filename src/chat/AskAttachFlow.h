#pragma once

#include "backend/chat/ChatClient.h"
#include "chat/ChatAttachmentHolder.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// An Ask chat model that picked files go into: where its files are stored, how large its photos
// may be, which grant its reads and uploads carry, and where it shows files that could not be read.
class AskAttachTarget : public ChatAttachmentHolder
{
public:
    // ("project", project id) or ("session", session id).
    virtual QString attachmentScope() const = 0;
    virtual QString attachmentScopeId() const = 0;
    // The longest side of a picked photo.
    virtual int photoMaxSide() const = 0;
    // The client of the account the files are read and stored for, and the grant they carry.
    virtual ChatClient attachClient() const = 0;
    virtual ChatClient::Grant attachGrant() const = 0;
    // The files of a pick that could not be read, in one line (never empty).
    virtual void showAttachProblems(const QString &text) = 0;
};

// An Ask screen's two ways of bringing files in: "Files" (documents and images through the file
// panel, accept label "Attach") and "Photo library" (an image dialog opened in the Pictures
// folder). Each pick runs as its own task, file after file, into the model's attachments under
// its attachment scope; a pick with files that could not be read tells the model, a pick
// without leaves what it shows. The model is a chat model that is an AskAttachTarget.
class AskAttachFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QStringList fileFilters READ fileFilters CONSTANT)
    Q_PROPERTY(QStringList photoFilters READ photoFilters CONSTANT)
    Q_PROPERTY(QUrl picturesFolder READ picturesFolder WRITE setPicturesFolder NOTIFY picturesFolderChanged)

public:
    explicit AskAttachFlow(QObject *parent = nullptr);

    QObject *model() const { return m_model; }
    void setModel(QObject *model);
    QStringList fileFilters() const;
    QStringList photoFilters() const;
    QUrl picturesFolder() const { return m_picturesFolder; }
    void setPicturesFolder(const QUrl &folder);

    // "Files": the file panel with the attachment types, then the chosen files.
    Q_INVOKABLE void chooseFiles();
    // "Photo library": an image dialog in the Pictures folder, then the first four pictures.
    Q_INVOKABLE void choosePhotos();
    Q_INVOKABLE void attachFiles(const QList<QUrl> &files);
    Q_INVOKABLE void attachPhotos(const QList<QUrl> &photos);

    // The same as awaitable steps.
    QCoro::Task<> attachFilesAsync(QList<QUrl> files);
    QCoro::Task<> attachPhotosAsync(QList<QUrl> photos);

signals:
    void modelChanged();
    void picturesFolderChanged();

private:
    QPointer<QObject> m_model;
    QUrl m_picturesFolder;
};
