#pragma once

#include "chat/SessionChatMessage.h"
#include "platform/KeyedListModel.h"

#include <QtQml/qqmlregistration.h>

// One row of the Ask conversation: the message and how the screen draws it.
struct SessionAskMessageRow
{
    SessionChatMessage message;
    bool isCutOff = false;
    bool isGreeting = false;

    bool operator==(const SessionAskMessageRow &) const = default;
};

// The Ask conversation as a list. Roles: id, role ("user"/"assistant"), text, createdAt (ISO
// text), attachments (maps with id, name, kind, textExcerpt, byteCount, imageDataURL,
// storagePath, isImage), sources (maps with label, text), isCutOff, isGreeting.
class SessionAskMessageListModel : public KeyedListModel<SessionAskMessageRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Ask model holds its conversation.")
public:
    explicit SessionAskMessageListModel(QObject *parent = nullptr);

    // Only the text of one row changed (a streamed answer).
    void setTextAt(qsizetype row, const SessionAskMessageRow &record);

    static QVariantMap attachmentMap(const ProjectChatAttachment &attachment);
};
