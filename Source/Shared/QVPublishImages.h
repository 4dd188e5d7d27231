#pragma once

// The publish forms' own images (Resources/publish.qrc); resources of a static library are
// registered by hand, once, before the first image is looked up.
namespace QVPublishImages {
void load();
}
