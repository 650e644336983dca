#pragma once

#include "backend/AccountSession.h"
#include "backend/projects/ProjectCloudStore.h"

#include <QtQml/qqml.h>

// Types of lower areas that this area's screens take as properties (the host hands them in from
// the services object); QML may hold them but never create them.
struct AccountSessionForeign
{
    Q_GADGET
    QML_FOREIGN(AccountSession)
    QML_NAMED_ELEMENT(AccountSession)
    QML_UNCREATABLE("The signed-in account is handed in by the host.")
};

struct ProjectCloudStoreForeign
{
    Q_GADGET
    QML_FOREIGN(ProjectCloudStore)
    QML_NAMED_ELEMENT(ProjectCloudStore)
    QML_UNCREATABLE("The project store is handed in by the host.")
};
