#pragma once

#include "backend/api/AccountCalls.h"
#include "chat/ChatAttachmentHolder.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

// The two ways a chat screen brings picked files into its model. Both run on the main thread
// and handle the files strictly one after another.
namespace ChatAttachmentImport {

inline constexpr int maxPickedFiles = 6;
inline constexpr int maxPickedPhotos = 4;

// Reads the first six files and adds what they give; answers the failures' messages joined with
// one space, in file order (empty when none failed).
QCoro::Task<QString> attachFiles(QList<QUrl> files, ChatAttachmentHolder *holder, QString scope, QString scopeId,
                                 AccountGrant grant, double imageMaxSide);
// Reads the first four pictures as "Photo <n>.jpg" (n = attachments held + 1) and adds them;
// pictures that cannot be read are dropped without a message.
QCoro::Task<> attachPhotos(QList<QUrl> photos, ChatAttachmentHolder *holder, QString scope, QString scopeId,
                           AccountGrant grant, double imageMaxSide);

} // namespace ChatAttachmentImport
