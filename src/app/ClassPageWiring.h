#pragma once

// The class page from the running application's services: the composition root installs what
// a page is built from (ClassScreens in the classes area builds it).
namespace ClassPageWiring {
void install();
}
