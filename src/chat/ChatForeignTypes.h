#pragma once

#include "backend/AccountSession.h"

#include <QtQml/qqml.h>

// The account type the chat views take as a property (the host hands it in); QML may hold it
// but never create it.
struct ChatAccountSessionForeign
{
    Q_GADGET
    QML_FOREIGN(AccountSession)
    QML_NAMED_ELEMENT(AccountSession)
    QML_UNCREATABLE("The signed-in account is handed in by the host.")
};
