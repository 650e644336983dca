#pragma once

#include "chat/ChatAttachment.h"

#include <QList>
#include <QUuid>

class QObject;

// A chat model that collects attachments for its next question. The attachment store appends
// to `attachments` and is the only writer of `uploadingAttachments`; removing entries is the
// owner's. Main thread only. Adopted by QObject models, whose lifetime the store watches through
// holderObject() while an upload runs.
class ChatAttachmentHolder
{
public:
    virtual ~ChatAttachmentHolder() = default;

    // Waiting for the next question, in the order added.
    virtual QList<ChatAttachment> attachments() const = 0;
    virtual void setAttachments(const QList<ChatAttachment> &attachments) = 0;
    // Image uploads the store started for this holder and has not finished.
    virtual int uploadingAttachments() const = 0;
    virtual void setUploadingAttachments(int count) = 0;
    // The object whose destruction ends the holder (the model itself).
    virtual QObject *holderObject() = 0;

    void appendAttachment(const ChatAttachment &attachment)
    {
        QList<ChatAttachment> list = attachments();
        list.append(attachment);
        setAttachments(list);
    }
    // Removes the attachment with this id; false when none has it.
    bool removeAttachment(const QUuid &id)
    {
        QList<ChatAttachment> list = attachments();
        const qsizetype removed = list.removeIf([&id](const ChatAttachment &a) { return a.id == id; });
        if (removed > 0)
            setAttachments(list);
        return removed > 0;
    }
    bool containsAttachment(const QUuid &id) const
    {
        for (const ChatAttachment &a : attachments())
            if (a.id == id)
                return true;
        return false;
    }
};
