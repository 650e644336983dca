#pragma once

#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/models/NativeChatAttachmentRecord.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

// The product backend's streamed chat: every Ask chat asks its questions here.
namespace TovrinSessionChatAPI {

// A refusal of the chat endpoint: a status outside 2xx, or an "error" line. The code is the
// reply's HTTP status; the sentence is the line's "message", else its "error", else "Could not
// load the answer.".
class ChatRefusal : public TovrinError
{
public:
    ChatRefusal(int code, const QString &message) : TovrinError(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// The product backend's base URL, which several feature clients put their paths on.
QUrl baseURL();

using SourcesHandler = std::function<void(QList<NativeChatSource> sources)>;
using EventHandler = std::function<void(QString type, QString text)>;

// Posts the payload (with "stream": true) to "api/chat" and reads the reply line by line as it
// arrives. onEvent gets every JSON-object line's type ("status", "delta", "done" or another)
// and text; onSources follows a "done" line's onEvent with its sources. Both run on this thread
// before the next line is read. Returns once the reply has ended after a "done" line. Throws
// ChatRefusal, NativeJSONError for a line that is no JSON (nothing after it is read),
// NativeURLError networkConnectionLost for a reply that ends without "done", badServerResponse
// for one that is no HTTP reply, the transfer's own NativeURLError, and cancelled once the
// cancellation fires.
QCoro::Task<> streamSession(QJsonObject payload, QString accessToken, SourcesHandler onSources, EventHandler onEvent,
                            QPointer<NativeCancellation> cancellation = {});

} // namespace TovrinSessionChatAPI
