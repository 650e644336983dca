#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "backend/api/AccountCalls.h"

#include <QCoroTask>

class SessionAskViewModel;

// The Ask screen's two ways of bringing files in: "Files" (documents and images through the file
// panel) and "Photo library" (an image dialog opened in the Pictures folder). Each pick runs as
// its own task, file after file, into the model's attachments under its attachment scope, with
// the account's current token (the stored one when renewal fails). Files that could not be read
// are reported in `failureText`, which the screen shows in its error block until the next pick
// or question.
class SessionAskAttachFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("chat/SessionAskViewModel.h")
    Q_PROPERTY(SessionAskViewModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QStringList fileFilters READ fileFilters CONSTANT)
    Q_PROPERTY(QStringList photoFilters READ photoFilters CONSTANT)
    Q_PROPERTY(QUrl picturesFolder READ picturesFolder WRITE setPicturesFolder NOTIFY picturesFolderChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureTextChanged)

public:
    explicit SessionAskAttachFlow(QObject *parent = nullptr);

    SessionAskViewModel *model() const { return m_model; }
    void setModel(SessionAskViewModel *model);
    QStringList fileFilters() const;
    QStringList photoFilters() const;
    QUrl picturesFolder() const { return m_picturesFolder; }
    void setPicturesFolder(const QUrl &folder);
    QString failureText() const { return m_failureText; }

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
    void failureTextChanged();

private:
    QCoro::Task<AccountGrant> grant();
    void setFailureText(const QString &text);

    QPointer<SessionAskViewModel> m_model;
    QUrl m_picturesFolder;
    QString m_failureText;
};
