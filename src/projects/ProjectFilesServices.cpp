/*
 * Gives every empty step of the services a working default and leaves a step that is already set
 * as it was, so a caller can replace single steps before the call. The timeline writes pass their
 * arguments on to the projects client they are given. The file steps read and save with a grant
 * from that client's account, or run blocking work off the calling thread. The last steps open the
 * file panel and delay an action.
 */
#include "projects/ProjectFilesServices.h"

#include "backend/chat/ChatClient.h"
#include "backend/projects/ProjectTimelineMutationAPI.h"
#include "chat/ChatAttachmentReader.h"
#include "chat/ChatOffThread.h"
#include "chat/NativeChatAttachmentStore.h"
#include "services/MacOpenPanel.h"
#include "services/MacSidebarTime.h"

#include <QJsonArray>
#include <QTimer>

// A second call changes nothing, because each function is then set; the delay step also keeps the
// context of the first call.
void ProjectFilesServices::fillDefaults(QObject *context)
{
    if (!shortDate)
        shortDate = [](const QString &text, const QDateTime &now) {
            // Text that gives no date becomes an empty string, so the caller needs no separate
            // failure check.
            const auto date = MacSidebarTime::date(text);
            return date ? MacSidebarTime::shortText(*date, now) : QString();
        };
    if (!insertMeetings)
        insertMeetings = [](const ProjectsClient &client, ProjectRowData project, QList<NativeSessionRecord> sessions,
                            int index) { return client.insertMeetings(std::move(project), std::move(sessions), index); };
    if (!insertFiles)
        insertFiles = [](const ProjectsClient &client, ProjectRowData project, QList<ChatAttachment> files,
                         int index) {
            // One payload is built per file, in list order. An empty list still reaches the
            // client, as an empty array.
            QJsonArray payloads;
            for (const ChatAttachment &file : files)
                payloads.append(ProjectTimelineMutationAPI::filePayload(file));
            return client.insertFilePayloads(std::move(project), std::move(payloads), index);
        };
    if (!insertText)
        insertText = [](const ProjectsClient &client, ProjectRowData project, QString kind, int index, QString text) {
            return client.insertText(std::move(project), std::move(kind), index, std::move(text));
        };
    if (!removeMeeting)
        removeMeeting = [](const ProjectsClient &client, ProjectRowData project, QString sessionId) {
            return client.removeMeeting(std::move(project), std::move(sessionId));
        };
    if (!removeFile)
        removeFile = [](const ProjectsClient &client, ProjectRowData project, QString fileId, QString fileName) {
            return client.removeFile(std::move(project), std::move(fileId), std::move(fileName));
        };
    if (!removeTextItem)
        removeTextItem = [](const ProjectsClient &client, ProjectRowData project, QString itemId) {
            return client.removeTextItem(std::move(project), std::move(itemId));
        };
    if (!readFile)
        readFile = [](const ProjectsClient &client, QUrl file, double side) {
            // The closure owns its copy of the URL, since this function returns the task without
            // awaiting it and its parameters end at that return.
            const auto read = [file = std::move(file), side](AccountGrant grant) {
                return ChatAttachmentReader::attachment(file, std::move(grant), side);
            };
            return ChatClient(client.account()).withGrant(read, ChatClient::Grant::Stored);
        };
    if (!photoData)
        photoData = [](QUrl photo) -> QCoro::Task<std::optional<QByteArray>> {
            // The path is taken before the work changes thread. A URL that is not a local file,
            // such as an https one, gives an empty path.
            auto read = [path = photo.isLocalFile() ? photo.toLocalFile() : QString()]() -> std::optional<QByteArray> {
                ChatAttachmentReader::FileRead read = ChatAttachmentReader::readLimited(path);
                // A read that succeeds with zero bytes counts as no photo, just like a failed one.
                if (read.outcome != ChatAttachmentReader::FileRead::Outcome::read || read.bytes.isEmpty())
                    return std::nullopt;
                return std::move(read.bytes);
            };
            co_return co_await chatOffThread(std::move(read));
        };
    if (!imageAttachment)
        imageAttachment = [](QByteArray data, QString name,
                             double side) -> QCoro::Task<std::optional<ChatAttachment>> {
            // Bytes and name move into the closure, so the work off the thread holds its own data.
            auto make = [data = std::move(data), name = std::move(name), side] {
                return ChatAttachmentReader::imageAttachment(data, name, side);
            };
            co_return co_await chatOffThread(std::move(make));
        };
    if (!saveProjectImage)
        saveProjectImage = [](const ProjectsClient &client, ChatAttachment file, ProjectRowData project) {
            const auto save = [file = std::move(file), project = std::move(project)](AccountGrant grant) {
                return NativeChatAttachmentStore::saveProjectImage(file, project, std::move(grant));
            };
            return ChatClient(client.account()).withGrant(save, ChatClient::Grant::Stored);
        };
    if (!chooseFiles)
        chooseFiles = [](QStringList filters, QString prompt, QString folder, std::function<void(QList<QUrl>)> chosen) {
            // The panel takes the callback before the folder, the reverse of this step's own
            // order.
            MacOpenPanel::chooseFiles(filters, prompt, std::move(chosen), folder);
        };
    // The context ties the timer to its object: if that object is destroyed first, for example 100
    // ms into a 400 ms wait, the action never runs.
    if (!later)
        later = [context](int ms, std::function<void()> action) { QTimer::singleShot(ms, context, std::move(action)); };
}
