#pragma once

#include "backend/AccountSession.h"
#include "backend/projects/ProjectAsksStore.h"
#include "backend/projects/ProjectCloudStore.h"

#include <QtQml/qqml.h>

// Types that this area's views take as properties from their host; QML may hold them but never
// create them.
struct ProjectsAccountSessionForeign
{
    Q_GADGET
    QML_FOREIGN(AccountSession)
    QML_NAMED_ELEMENT(AccountSession)
    QML_UNCREATABLE("The signed-in account is handed in by the host.")
};

struct ProjectsCloudStoreForeign
{
    Q_GADGET
    QML_FOREIGN(ProjectCloudStore)
    QML_NAMED_ELEMENT(ProjectCloudStore)
    QML_UNCREATABLE("The project store is handed in by the host.")
};

struct ProjectsAsksStoreForeign
{
    Q_GADGET
    QML_FOREIGN(ProjectAsksStore)
    QML_NAMED_ELEMENT(ProjectAsksStore)
    QML_UNCREATABLE("One store, made by the application.")
};
