#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"

#include "Platform/UI/UIControls.h"

// Outside any namespace, as resource initialisation requires.
static void initMyMagazinesImages()
{
    Q_INIT_RESOURCE(mymagazines);
}

namespace {
[[maybe_unused]] const bool kImagesLoaded = (initMyMagazinesImages(), true);

const BXArticleMenuCell::Look kLook{"shouru_label_", 13, 200, "time_label_", 12, 90, QColor(160, 160, 160),
                                    6, 1, 1, QColor(177, 177, 177, int(0.4 * 255))};
}

BXMyWenZhangTableViewCell::BXMyWenZhangTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier)
    : BXArticleMenuCell(style, reuseIdentifier, kLook)
{
}

double BXMyWenZhangTableViewCell::heightWithModel(const BXModelPtr &model)
{
    auto a = std::dynamic_pointer_cast<BXArticleModel>(model);
    double h = a && BXRowMenuParts::multiLineTitle(a->title()) ? 121 : 101;
    if (!a || a->base_description().isEmpty())
        h -= 20;
    if (!a || !a->source_magazine())
        h -= 20;
    return h;
}

void BXMyWenZhangTableViewCell::setMenuHost(BXSwipeMenuHost *host, int articleListType)
{
    m_listType = articleListType;
    // A user's article list offers collect and share only.
    bindMenuHost(host, articleListType == 1);
}

void BXMyWenZhangTableViewCell::fillFooter(const BXArticleModelPtr &a)
{
    // An article held by no magazine shows an empty title between the marks.
    m_footLeft->setText(QStringLiteral("收入《%1》").arg(a->magazine() ? a->magazine()->title() : QString()));
    m_footRight->setText(QStringLiteral("浏览 %1").arg(a->view_count().intValue()));
}
