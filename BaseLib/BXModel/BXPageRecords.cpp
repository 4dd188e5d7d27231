/*
 * Defines the field tables of the page records that wrap whole server answers, such as lists of
 * magazines, articles, users and actions, and next-page links. It also defines a few caption
 * helpers that read counts and names from their nested records. Every page record derives directly
 * from BXModel and passes no replaced keys, so each field's JSON key equals its name. The helpers
 * treat a missing nested record as empty, so they return text instead of failing when a part of
 * the answer is absent.
 */
#include "BaseLib/BXModel/BXPageRecords.h"

// The order of the entries fixes each field's index. Here `actions` is a list, while
// BXMessageforward and BXMessageSys declare `actions` as a single record, so an array sent there
// leaves that field empty.
BX_DEFINE_MODEL(BXSearchResult, BXModel, BXF_RECORD(next_page, BXAction), BXF_LIST(special_list, BXSpecialModel), BXF_LIST(magazine_list, BXMagazineModel), BXF_LIST(article_list, BXArticleModel), BXF_LIST(user_list, BXUser), BXF_LIST(actions, BXAction))
BX_DEFINE_MODEL(BXFollowModel, BXModel, BXF_LIST(user_list, BXUser), BXF_LIST(actions, BXAction), BXF_RECORD(next_page, BXAction))
BX_DEFINE_MODEL(BXAddressBookList, BXModel, BXF_LIST(data, BXAddressBookModel), BXF_LIST(actions, BXAction))
BX_DEFINE_MODEL(BXDiscoveryHomeModel, BXModel, BXF_LIST(special_list, BXSpecialModel), BXF_LIST(user_list, BXUser), BXF_LIST(magazine_list, BXMagazineModel), BXF_LIST(actions, BXAction))
BX_DEFINE_MODEL(BXEditMagazineArticleListModel, BXModel, BXF_LIST(article_list, BXArticleModel), BXF_LIST(actions, BXAction))
BX_DEFINE_MODEL(BXArticleCommentsModel, BXModel, BXF_RECORD(next_page, BXAction), BXF_LIST(comment_list, BXCommentModel), BXF_LIST(actions, BXAction))
BX_DEFINE_MODEL(BXMymagazine, BXModel, BXF_LIST(magazine_list, BXMagazineModel), BXF_LIST(actions, BXAction), BXF_LIST(menu, BXAction), BXF_RECORD(next_page, BXAction), BXF_RECORD(user, BXUser))
BX_DEFINE_MODEL(BXMagazine_list, BXModel, BXF_LIST(magazine_list, BXMagazineModel))
BX_DEFINE_MODEL(BXMyArticleListModel, BXModel, BXF_LIST(list, BXMyArticleModel), BXF_RECORD(next_page, BXAction), BXF_LIST(actions, BXAction), BXF_LIST(menu, BXAction), BXF_RECORD(user, BXUser))
BX_DEFINE_MODEL(BXSubscribeHome, BXModel, BXF_LIST(magazine_list, BXMagazineModel), BXF_RECORD(next_page, BXAction), BXF_LIST(actions, BXAction))
BX_DEFINE_MODEL(BXMyCategoryModel, BXModel, BXF_LIST(my_category, BXCategoryModel), BXF_LIST(category, BXCategoryModel), BXF_LIST(actions, BXAction))
BX_DEFINE_MODEL(BXMySubscribeListModel, BXModel, BXF_LIST(special_list, BXSpecialModel), BXF_LIST(magazine_list, BXMagazineModel), BXF_RECORD(next_page, BXAction), BXF_LIST(actions, BXAction))
BX_DEFINE_MODEL(QVSpecialDetailsModel, BXModel, BXF_RECORD(special, QVSpecialDetailsHeaderModel), BXF_LIST(list, QVSpecialDetailsItemModel), BXF_LIST(actions, BXAction), BXF_RECORD(share, BXShare), BXF_RECORD(next_page, BXAction))
BX_DEFINE_MODEL(BXMessageLike, BXModel, BXF_LIST(article_list, BXArticleModel), BXF_RECORD(next_page, BXAction))
BX_DEFINE_MODEL(BXMagazineCoverListModel, BXModel, BXF_RECORD(magazine, BXMagazineModel), BXF_LIST(article_group, BXMyArticleModel), BXF_RECORD(user, BXUser), BXF_LIST(actions, BXAction), BXF_RECORD(share, BXShare))
BX_DEFINE_MODEL(BXMyHomeModel, BXModel, BXF_RECORD(user, BXUser), BXF_RECORD(menu, BXMyContent), BXF_LIST(message_group, BXAction), BXF_LIST(setting, BXAction), BXF_LIST(magazine_list, BXMagazineModel), BXF_LIST(actions, BXAction), BXF_NUMBER(message_count), BXF_RECORD(share, BXShare))
BX_DEFINE_MODEL(BXMessageforward, BXModel, BXF_RECORD(actions, BXAction), BXF_LIST(message_list, BXMessageContent), BXF_LIST(list, BXRecommendMessageModel), BXF_RECORD(next_page, BXAction))
BX_DEFINE_MODEL(BXEditGroupModel, BXModel, BXF_LIST(group_list, BXGroupList), BXF_LIST(actions, BXAction), BXF_RECORD(magazine, BXMagazineModel))
BX_DEFINE_MODEL(BXMyCategory, BXModel, BXF_LIST(actions, BXAction), BXF_LIST(category_list, BXCategoryModel), BXF_LIST(menu, BXAction))
BX_DEFINE_MODEL(BXMagazineCreate, BXModel, BXF_LIST(actions, BXAction), BXF_RECORD(magazine, BXMagazineModel))
BX_DEFINE_MODEL(BXMagazineListModel, BXModel, BXF_LIST(magazine_list, BXMagazineModel))
BX_DEFINE_MODEL(BXArticleDetailModel, BXModel, BXF_RECORD(article, BXArticleModel), BXF_RECORD(magazine, BXMagazineModel), BXF_RECORD(source_magazine, BXMagazineModel), BXF_RECORD(source_user, BXUser), BXF_LIST(label, BXLabel), BXF_RECORD(user, BXUser), BXF_LIST(recommend, BXArticleModel), BXF_LIST(actions, BXAction), BXF_RECORD(share, BXShare))
BX_DEFINE_MODEL(BXRecommendSubscribe, BXModel, BXF_LIST(recommend, BXMagazineModel), BXF_RECORD(next_page, BXAction), BXF_LIST(actions, BXAction))
BX_DEFINE_MODEL(QVSpecialListModel, BXModel, BXF_LIST(special_list, BXSpecialModel), BXF_LIST(user_list, BXUser), BXF_LIST(magazine_list, BXMagazineModel), BXF_RECORD(next_page, BXAction), BXF_LIST(actions, BXAction))
BX_DEFINE_MODEL(BXCategoryArticleModel, BXModel, BXF_LIST(ad_list, BXAdModel), BXF_LIST(article_list, BXArticleModel), BXF_LIST(recommend_special, GRecommendModel), BXF_RECORD(next_page, BXAction), BXF_LIST(actions, BXAction))
BX_DEFINE_MODEL(BXMessageSys, BXModel, BXF_RECORD(actions, BXAction), BXF_LIST(message_list, BXMessageContent), BXF_RECORD(next_page, BXAction))

namespace {
// Negative counts are clamped to zero. For example, -3 gives "0" and 12 gives "12".
QString positiveCount(const BXValue &v)
{
    const qint64 n = v.longLongValue();
    return QString::number(n > 0 ? n : 0);
}

// Places the clamped count into the header template shared by both article-header helpers.
QString articleHeader(const BXValue &count)
{
    return QStringLiteral("我的文章(%1)").arg(positiveCount(count));
}

// A missing user gives an empty name instead of a null dereference.
QString nicknameOf(const BXUserPtr &u)
{
    return u ? u->nickname() : QString();
}

// A missing magazine gives an empty title.
QString titleOf(const BXMagazineModelPtr &m)
{
    return m ? m->title() : QString();
}
}

QString BXMymagazine::headerText() const
{
    const BXUserPtr u = user();
    // A missing user passes a default BXValue, so the header is still produced with the clamped
    // count.
    return QStringLiteral("我的荟页(%1)").arg(positiveCount(u ? u->magazine_count() : BXValue()));
}

QString BXMyArticleListModel::headerText() const
{
    const BXUserPtr u = user();
    return articleHeader(u ? u->article_count() : BXValue());
}

QString BXMymagazine::articleHeaderText() const
{
    const BXUserPtr u = user();
    // Unlike BXMyArticleListModel::headerText, this returns an empty string when the user is
    // missing or the count is null.
    return u && !u->article_count().isNull() ? articleHeader(u->article_count()) : QString();
}

bool BXMyHomeModel::showsMessageBadge() const
{
    // The badge shows only for counts of 1 or more. For example, 0 or -2 hides it.
    return message_count().longLongValue() >= 1;
}

QString BXArticleDetailModel::originText() const
{
    // The presence of a source magazine selects the repost wording, which names the source user
    // and the source title. Otherwise the record's own user and magazine are used, and either may
    // be missing and give empty text.
    if (const BXMagazineModelPtr source = source_magazine())
        return QStringLiteral("转自 %1 的《%2》").arg(nicknameOf(source_user()), source->title());
    return QStringLiteral("出自 %1 的《%2》").arg(nicknameOf(user()), titleOf(magazine()));
}
