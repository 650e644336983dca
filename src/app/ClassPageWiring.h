#pragma once

#include "classes/ClassSeriesWorkspaceModel.h"

class AppServices;

// What a class page of the running application is built from: the class road, the sidebar's
// classes, the recorder's class capture and the file chooser (the class screens build it).
namespace ClassPageWiring {
ClassSeriesWorkspaceModel::Dependencies pageDependencies(AppServices &services);
}
