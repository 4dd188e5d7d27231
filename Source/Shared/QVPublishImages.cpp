/*
 * Registers the publish resources once; function-local static initialisation runs only on the
 * first call.
 */
#include "Source/Shared/QVPublishImages.h"

#include <QtCore/qglobal.h>

static void initPublishResources() { Q_INIT_RESOURCE(publish); }

namespace QVPublishImages {
void load()
{
    static const bool done = [] {
        initPublishResources();
        return true;
    }();
    (void)done;
}
}
