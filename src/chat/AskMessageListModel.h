#pragma once

#include "chat/AskChatMessage.h"
#include "design/TranscriptTime.h"
#include "platform/KeyedListModel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// One row of an Ask conversation: the message and how the screen draws it.
struct AskMessageRow
{
    AskChatMessage message;
    // An answer that stopped or failed before its end (session and class chats).
    bool isCutOff = false;
    bool isGreeting = false;
    // The session whose transcript times in this answer link to (project chats).
    std::optional<TranscriptTimeTarget> timeTarget;

    bool operator==(const AskMessageRow &) const = default;
};

// An Ask conversation as a list. Roles: id, role ("user"/"assistant"), text, createdAt (ISO
// text), attachments (maps with id, name, kind, textExcerpt, byteCount, imageDataURL,
// storagePath, isImage), sources (maps with label and text, as the chat's scope shows them),
// isCutOff, isGreeting, sourceCount, handoffId (empty for ordinary messages), timeTarget
// ({sessionId, durationSeconds} or null).
class AskMessageListModel : public KeyedListModel<AskMessageRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An Ask model holds its conversation.")
public:
    // The maps the sources role shows for a message's sources.
    using SourcesShown = std::function<QVariantList(const QList<NativeChatSource> &sources)>;

    // Unless told otherwise every source shows with its own label.
    explicit AskMessageListModel(QObject *parent = nullptr, SourcesShown sourcesShown = {});

    // Only the text of one row changed (a streamed answer).
    void setTextAt(qsizetype row, const AskMessageRow &record);

    static QVariantList allSources(const QList<NativeChatSource> &sources);
};
