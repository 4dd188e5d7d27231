#pragma once
#include <QPixmap>

// A view that lies over the banner's pager and hands out its drawing as a picture, kept while it
// shows the same: a turn draws it over the sliding pages without the view painting for it.
class BannerCover
{
public:
    virtual ~BannerCover() = default;
    // The view as it is drawn, transparent around what it draws; nothing drawn: an empty picture.
    virtual QPixmap picture() = 0;
};
