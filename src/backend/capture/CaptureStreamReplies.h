#pragma once

#include "backend/api/HTTPSend.h"

#include <QString>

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

// A withdrawal the server answered as already ended (the stream is gone).
bool alreadyWithdrawn(int status);
// A server without the chunk endpoint's actions.
bool hasNoChunkEndpoint(int status);

} // namespace CaptureStreamReplies
