#pragma once

#include "backend/api/HTTPSend.h"

#include <QString>
#include <QUrl>

#include <optional>

// The streaming outbox's replies from the recording-chunks endpoint, read into what they mean.
namespace CaptureStreamReplies {

// The switch: the server streams recordings while they are recorded.
bool streamingEnabled(const HTTPReply &reply);

// A chunk action the server did not take.
struct Refusal
{
    int status = 0;
    QString text;                      // the server's words, or the outbox's own
    std::optional<double> retryAfter;  // the wait it asked for
    bool givesStreamingUp = false;     // it said to fall back, or it has no chunk endpoint
};
// Nothing when the server took the action.
std::optional<Refusal> refusal(const HTTPReply &reply);

// The length of a part the opened stream asks for, in whole seconds; nothing when the answer
// names none that can be used.
std::optional<qint64> chunkSeconds(const HTTPReply &reply);
// Where a part's ticket says to put its audio; nothing unless it is an http(s) address.
std::optional<QUrl> uploadURL(const HTTPReply &reply);

// A withdrawal the server answered as already ended (the stream is gone).
bool alreadyWithdrawn(int status);
// A server without the chunk endpoint's actions.
bool hasNoChunkEndpoint(int status);

} // namespace CaptureStreamReplies
