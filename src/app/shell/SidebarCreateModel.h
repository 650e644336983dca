#pragma once

#include "projects/ProjectCreateFlow.h"

#include <QtQml/qqmlregistration.h>

// The sidebar's "New folder" flow: the same create flow as the projects page's, made by the
// sidebar with its stores.
class SidebarCreateModel : public ProjectCreateFlow
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sidebar makes it with its stores.")

public:
    using ProjectCreateFlow::ProjectCreateFlow;
};
