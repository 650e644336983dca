/*
 * Brings picked files and photos into the chat model that is set when a pick starts. The choose
 * methods open a panel and hand its urls to the attach methods, which launch the awaitable
 * versions as tasks. Those first get a grant through startPick(), then pass the urls on to
 * ChatAttachmentImport with the chat's scope and photo size. The model may be destroyed during a
 * wait, so it is held in a QPointer and looked up again afterwards.
 */
#include "chat/AskAttachFlow.h"

#include "chat/ChatAttachmentImport.h"
#include "chat/ChatAttachmentReader.h"
#include "platform/Tasks.h"
#include "services/MacOpenPanel.h"

#include <QDir>
#include <QStandardPaths>

AskAttachFlow::AskAttachFlow(QObject *parent) : QObject(parent)
{
    // The home folder stands in when the system names no Pictures folder or the named one does not
    // exist on disk.
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty() || !QDir(pictures).exists())
        pictures = QDir::homePath();
    m_picturesFolder = QUrl::fromLocalFile(pictures);
}

void AskAttachFlow::setModel(QObject *model)
{
    if (m_model == model)
        return;
    m_model = model;
    emit modelChanged();
}

QStringList AskAttachFlow::fileFilters() const
{
    return ChatAttachmentReader::nameFilters();
}

QStringList AskAttachFlow::photoFilters() const
{
    return ChatAttachmentReader::imageNameFilters();
}

void AskAttachFlow::setPicturesFolder(const QUrl &folder)
{
    if (m_picturesFolder == folder)
        return;
    m_picturesFolder = folder;
    emit picturesFolderChanged();
}

void AskAttachFlow::chooseFiles()
{
    // The panel may answer after this object is gone; the pointer is null then and the pick is
    // dropped.
    QPointer<AskAttachFlow> self = this;
    MacOpenPanel::chooseFiles(fileFilters(), QStringLiteral("Attach"), [self](QList<QUrl> urls) {
        if (self)
            self->attachFiles(urls);
    });
}

void AskAttachFlow::choosePhotos()
{
    QPointer<AskAttachFlow> self = this;
    MacOpenPanel::chooseFiles(
        photoFilters(), QStringLiteral("Attach"),
        [self](QList<QUrl> urls) {
            if (self)
                self->attachPhotos(urls);
        },
        m_picturesFolder.toLocalFile());
}

void AskAttachFlow::attachFiles(const QList<QUrl> &files)
{
    Tasks::launch(attachFilesAsync(files), this);
}

void AskAttachFlow::attachPhotos(const QList<QUrl> &photos)
{
    Tasks::launch(attachPhotosAsync(photos), this);
}

namespace {

AskAttachTarget *targetOf(const QPointer<QObject> &model)
{
    // Null both when the model is gone and when it is not an AskAttachTarget, so callers need one
    // check.
    return dynamic_cast<AskAttachTarget *>(model.data());
}

// The model a pick goes into and the grant the pick carries; no model when it takes no files
// or is gone once the grant is there.
struct Pick
{
    AskAttachTarget *chat = nullptr;
    AccountGrant grant;
};

QCoro::Task<Pick> startPick(QPointer<QObject> model)
{
    AskAttachTarget *chat = targetOf(model);
    if (!chat)
        co_return Pick{};
    const ChatClient client = chat->attachClient();
    const AccountGrant grant = co_await client.grant(chat->attachGrant());
    // `chat` may dangle after the wait, so the QPointer is asked again.
    co_return Pick{targetOf(model), grant};
}

} // namespace

QCoro::Task<> AskAttachFlow::attachFilesAsync(QList<QUrl> files)
{
    // Copied before the first wait: a setModel() during the pick does not redirect it to another
    // chat.
    const QPointer<QObject> model = m_model;
    if (files.isEmpty())
        co_return;
    Tasks::Guard guard(this);
    const Pick pick = co_await guard(startPick(model));
    if (!pick.chat)
        co_return;
    AskAttachTarget *chat = pick.chat;
    const QString problems = co_await guard(ChatAttachmentImport::attachFiles(
        files, chat, chat->attachmentScope(), chat->attachmentScopeId(), pick.grant, chat->photoMaxSide()));
    // Only a pick with problems replaces what is shown.
    chat = targetOf(model);
    // Null when the model went during the import; the problems then have nowhere to show and are
    // dropped.
    if (chat && !problems.isEmpty())
        chat->showAttachProblems(problems);
}

QCoro::Task<> AskAttachFlow::attachPhotosAsync(QList<QUrl> photos)
{
    const QPointer<QObject> model = m_model;
    if (photos.isEmpty())
        co_return;
    Tasks::Guard guard(this);
    const Pick pick = co_await guard(startPick(model));
    if (AskAttachTarget *chat = pick.chat)
        co_await guard(ChatAttachmentImport::attachPhotos(photos, chat, chat->attachmentScope(),
                                                          chat->attachmentScopeId(), pick.grant, chat->photoMaxSide()));
}
