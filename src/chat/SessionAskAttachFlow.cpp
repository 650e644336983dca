/*
 * Carries picked files and photos into the Ask model's attachments. Both routes run alike: a panel
 * callback or a QML call launches a task, which obtains a grant, looks at the model again and
 * hands the files to ChatAttachmentImport together with the model's scope and photo size. The
 * model is held weakly and can go away or be replaced during a wait. Only the file route sets the
 * failure text.
 */
#include "SessionAskAttachFlow.h"

#include "backend/AccountSession.h"
#include "backend/chat/ChatClient.h"
#include "chat/ChatAttachmentImport.h"
#include "chat/ChatAttachmentReader.h"
#include "chat/SessionAskViewModel.h"
#include "platform/Tasks.h"
#include "services/MacOpenPanel.h"

#include <QDir>
#include <QStandardPaths>

SessionAskAttachFlow::SessionAskAttachFlow(QObject *parent) : QObject(parent)
{
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The system may name no Pictures folder, or one that does not exist; the home folder then
    // serves as the starting point.
    if (pictures.isEmpty() || !QDir(pictures).exists())
        pictures = QDir::homePath();
    m_picturesFolder = QUrl::fromLocalFile(pictures);
}

void SessionAskAttachFlow::setModel(SessionAskViewModel *model)
{
    if (m_model == model)
        return;
    // Without this the former model would still trigger the handler below, and switching back to
    // it later would connect the handler twice.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        // A new question (or retry) starts over without the old failure.
        connect(m_model, &SessionAskViewModel::isSendingChanged, this, [this] {
            // The signal also fires when sending ends. Clearing only at the start keeps a failure
            // that was reported while an answer was running.
            if (m_model && m_model->isSending())
                setFailureText(QString());
        });
    }
    emit modelChanged();
}

QStringList SessionAskAttachFlow::fileFilters() const
{
    return ChatAttachmentReader::nameFilters();
}

QStringList SessionAskAttachFlow::photoFilters() const
{
    return ChatAttachmentReader::imageNameFilters();
}

void SessionAskAttachFlow::setPicturesFolder(const QUrl &folder)
{
    if (m_picturesFolder == folder)
        return;
    m_picturesFolder = folder;
    emit picturesFolderChanged();
}

void SessionAskAttachFlow::setFailureText(const QString &text)
{
    if (m_failureText == text)
        return;
    m_failureText = text;
    emit failureTextChanged();
}

void SessionAskAttachFlow::chooseFiles()
{
    // The panel answers through a callback that may come after this object is gone, so the
    // callback holds a weak pointer instead of `this`.
    QPointer<SessionAskAttachFlow> self = this;
    MacOpenPanel::chooseFiles(fileFilters(), QStringLiteral("Attach"), [self](QList<QUrl> urls) {
        if (self)
            self->attachFiles(urls);
    });
}

void SessionAskAttachFlow::choosePhotos()
{
    QPointer<SessionAskAttachFlow> self = this;
    MacOpenPanel::chooseFiles(
        photoFilters(), QStringLiteral("Attach"),
        [self](QList<QUrl> urls) {
            if (self)
                self->attachPhotos(urls);
        },
        m_picturesFolder.toLocalFile());
}

void SessionAskAttachFlow::attachFiles(const QList<QUrl> &files)
{
    Tasks::launch(attachFilesAsync(files), this);
}

void SessionAskAttachFlow::attachPhotos(const QList<QUrl> &photos)
{
    Tasks::launch(attachPhotosAsync(photos), this);
}

// The client is a local of this coroutine, so it lives until the awaited grant is finished.
// Without a model it is built with no account.
QCoro::Task<AccountGrant> SessionAskAttachFlow::grant()
{
    const ChatClient chat(m_model ? m_model->account() : nullptr);
    co_return co_await chat.grant(ChatClient::Grant::CurrentOrStored);
}

QCoro::Task<> SessionAskAttachFlow::attachFilesAsync(QList<QUrl> files)
{
    if (!m_model || files.isEmpty())
        co_return;
    Tasks::Guard guard(this);
    const AccountGrant grant = co_await guard(this->grant());
    // Read again after the wait: the model checked above may be gone by now, or another may be
    // set. Files and scope then both belong to the model set at this point.
    QPointer<SessionAskViewModel> model = m_model;
    if (!model)
        co_return;
    const QString failures = co_await guard(ChatAttachmentImport::attachFiles(
        files, model.data(), model->attachmentScope(), model->attachmentScopeId(), grant, model->photoMaxSide()));
    // Only a pick with failures replaces what is shown.
    if (!failures.isEmpty())
        setFailureText(failures);
}

QCoro::Task<> SessionAskAttachFlow::attachPhotosAsync(QList<QUrl> photos)
{
    if (!m_model || photos.isEmpty())
        co_return;
    Tasks::Guard guard(this);
    const AccountGrant grant = co_await guard(this->grant());
    QPointer<SessionAskViewModel> model = m_model;
    if (!model)
        co_return;
    // Nothing is taken from the result here, so a photo pick leaves an earlier failure text as it
    // is.
    co_await guard(ChatAttachmentImport::attachPhotos(photos, model.data(), model->attachmentScope(),
                                                      model->attachmentScopeId(), grant, model->photoMaxSide()));
}
