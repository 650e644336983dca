#pragma once

#include "backend/models/NativeDiscussionMessage.h"

#include <QObject>

// The report or block dialog a discussion thread has open, for one message (its author, for a
// block). Two are equal when the case and every field of the message are.
struct DiscussionSafetyAction
{
    Q_GADGET
public:
    enum class Kind { Report, Block };
    Q_ENUM(Kind)

    Kind kind = Kind::Report;
    NativeDiscussionMessage message;

    bool operator==(const DiscussionSafetyAction &) const = default;
};
