#pragma once
#include "BaseLib/BXModel/BXSpecialRecords.h"

// The answers of lists and pages: the records one screen shows, the operations
// the server allows on them (`actions`) and, where more follows, `next_page`.

// A search or the articles of one label.
class BXSearchResult : public BXModel
{
    BX_MODEL(BXSearchResult)
    BX_RECORD(BXAction, next_page, setNext_page)
    BX_LIST(BXSpecialModel, special_list, setSpecial_list)
    BX_LIST(BXMagazineModel, magazine_list, setMagazine_list)
    BX_LIST(BXArticleModel, article_list, setArticle_list)
    BX_LIST(BXUser, user_list, setUser_list)
    BX_LIST(BXAction, actions, setActions)
};
using BXSearchResultPtr = std::shared_ptr<BXSearchResult>;

// A list of followed users or of followers.
class BXFollowModel : public BXModel
{
    BX_MODEL(BXFollowModel)
    BX_LIST(BXUser, user_list, setUser_list)
    BX_LIST(BXAction, actions, setActions)
    BX_RECORD(BXAction, next_page, setNext_page)
};
using BXFollowModelPtr = std::shared_ptr<BXFollowModel>;

// The address-book check: contacts matched to users.
class BXAddressBookList : public BXModel
{
    BX_MODEL(BXAddressBookList)
    BX_LIST(BXAddressBookModel, data, setData)
    BX_LIST(BXAction, actions, setActions)
};
using BXAddressBookListPtr = std::shared_ptr<BXAddressBookList>;

// The discovery page.
class BXDiscoveryHomeModel : public BXModel
{
    BX_MODEL(BXDiscoveryHomeModel)
    BX_LIST(BXSpecialModel, special_list, setSpecial_list)
    BX_LIST(BXUser, user_list, setUser_list)
    BX_LIST(BXMagazineModel, magazine_list, setMagazine_list)
    BX_LIST(BXAction, actions, setActions)
};
using BXDiscoveryHomeModelPtr = std::shared_ptr<BXDiscoveryHomeModel>;

// The articles of a magazine for editing.
class BXEditMagazineArticleListModel : public BXModel
{
    BX_MODEL(BXEditMagazineArticleListModel)
    BX_LIST(BXArticleModel, article_list, setArticle_list)
    BX_LIST(BXAction, actions, setActions)
};
using BXEditMagazineArticleListModelPtr = std::shared_ptr<BXEditMagazineArticleListModel>;

// An article's comments.
class BXArticleCommentsModel : public BXModel
{
    BX_MODEL(BXArticleCommentsModel)
    BX_RECORD(BXAction, next_page, setNext_page)
    BX_LIST(BXCommentModel, comment_list, setComment_list)
    BX_LIST(BXAction, actions, setActions)
};
using BXArticleCommentsModelPtr = std::shared_ptr<BXArticleCommentsModel>;

// The signed-in user's magazines.
class BXMymagazine : public BXModel
{
    BX_MODEL(BXMymagazine)
    BX_LIST(BXMagazineModel, magazine_list, setMagazine_list)
    BX_LIST(BXAction, actions, setActions)
    BX_LIST(BXAction, menu, setMenu)
    BX_RECORD(BXAction, next_page, setNext_page)
    BX_RECORD(BXUser, user, setUser)
public:
    // "我的荟页(n)" with the user's magazine count, "0" when it is 0 or less.
    QString headerText() const;
    // "我的文章(n)" with the same user's article count; empty when the answer carries no count.
    QString articleHeaderText() const;
};
using BXMymagazinePtr = std::shared_ptr<BXMymagazine>;

// The signed-in user's magazines to collect into.
class BXMagazine_list : public BXModel
{
    BX_MODEL(BXMagazine_list)
    BX_LIST(BXMagazineModel, magazine_list, setMagazine_list)
};
using BXMagazine_listPtr = std::shared_ptr<BXMagazine_list>;

// An article list in dated sections or magazine groups.
class BXMyArticleListModel : public BXModel
{
    BX_MODEL(BXMyArticleListModel)
    BX_LIST(BXMyArticleModel, list, setList)
    BX_RECORD(BXAction, next_page, setNext_page)
    BX_LIST(BXAction, actions, setActions)
    BX_LIST(BXAction, menu, setMenu)
    BX_RECORD(BXUser, user, setUser)
public:
    // "我的文章(n)" with the user's article count, "0" when it is 0 or less.
    QString headerText() const;
};
using BXMyArticleListModelPtr = std::shared_ptr<BXMyArticleListModel>;

// The feed of subscribed magazines.
class BXSubscribeHome : public BXModel
{
    BX_MODEL(BXSubscribeHome)
    BX_LIST(BXMagazineModel, magazine_list, setMagazine_list)
    BX_RECORD(BXAction, next_page, setNext_page)
    BX_LIST(BXAction, actions, setActions)
};
using BXSubscribeHomePtr = std::shared_ptr<BXSubscribeHome>;

// The channel arranging page: the user's channels and all channels.
class BXMyCategoryModel : public BXModel
{
    BX_MODEL(BXMyCategoryModel)
    BX_LIST(BXCategoryModel, my_category, setMy_category)
    BX_LIST(BXCategoryModel, category, setCategory)
    BX_LIST(BXAction, actions, setActions)
};
using BXMyCategoryModelPtr = std::shared_ptr<BXMyCategoryModel>;

// The signed-in user's subscriptions.
class BXMySubscribeListModel : public BXModel
{
    BX_MODEL(BXMySubscribeListModel)
    BX_LIST(BXSpecialModel, special_list, setSpecial_list)
    BX_LIST(BXMagazineModel, magazine_list, setMagazine_list)
    BX_RECORD(BXAction, next_page, setNext_page)
    BX_LIST(BXAction, actions, setActions)
};
using BXMySubscribeListModelPtr = std::shared_ptr<BXMySubscribeListModel>;

// A special topic's page.
class QVSpecialDetailsModel : public BXModel
{
    BX_MODEL(QVSpecialDetailsModel)
    BX_RECORD(QVSpecialDetailsHeaderModel, special, setSpecial)
    BX_LIST(QVSpecialDetailsItemModel, list, setList)
    BX_LIST(BXAction, actions, setActions)
    BX_RECORD(BXShare, share, setShare)
    BX_RECORD(BXAction, next_page, setNext_page)
};
using QVSpecialDetailsModelPtr = std::shared_ptr<QVSpecialDetailsModel>;

// The liked-articles messages.
class BXMessageLike : public BXModel
{
    BX_MODEL(BXMessageLike)
    BX_LIST(BXArticleModel, article_list, setArticle_list)
    BX_RECORD(BXAction, next_page, setNext_page)
};
using BXMessageLikePtr = std::shared_ptr<BXMessageLike>;

// A magazine's detail page: the magazine, its owner and its groups.
class BXMagazineCoverListModel : public BXModel
{
    BX_MODEL(BXMagazineCoverListModel)
    BX_RECORD(BXMagazineModel, magazine, setMagazine)
    BX_LIST(BXMyArticleModel, article_group, setArticle_group)
    BX_RECORD(BXUser, user, setUser)
    BX_LIST(BXAction, actions, setActions)
    BX_RECORD(BXShare, share, setShare)
};
using BXMagazineCoverListModelPtr = std::shared_ptr<BXMagazineCoverListModel>;

// A user's home page.
class BXMyHomeModel : public BXModel
{
    BX_MODEL(BXMyHomeModel)
    BX_RECORD(BXUser, user, setUser)
    BX_RECORD(BXMyContent, menu, setMenu)
    BX_LIST(BXAction, message_group, setMessage_group)
    BX_LIST(BXAction, setting, setSetting)
    BX_LIST(BXMagazineModel, magazine_list, setMagazine_list)
    BX_LIST(BXAction, actions, setActions)
    BX_NUMBER(message_count, setMessage_count)
    BX_RECORD(BXShare, share, setShare)
public:
    // The unread-message badge shows only for a count of 1 or more.
    bool showsMessageBadge() const;
};
using BXMyHomeModelPtr = std::shared_ptr<BXMyHomeModel>;

// Recommendations from other users; `actions` is one action here.
class BXMessageforward : public BXModel
{
    BX_MODEL(BXMessageforward)
    BX_RECORD(BXAction, actions, setActions)
    BX_LIST(BXMessageContent, message_list, setMessage_list)
    BX_LIST(BXRecommendMessageModel, list, setList)
    BX_RECORD(BXAction, next_page, setNext_page)
};
using BXMessageforwardPtr = std::shared_ptr<BXMessageforward>;

// The group editing of a magazine.
class BXEditGroupModel : public BXModel
{
    BX_MODEL(BXEditGroupModel)
    BX_LIST(BXGroupList, group_list, setGroup_list)
    BX_LIST(BXAction, actions, setActions)
    BX_RECORD(BXMagazineModel, magazine, setMagazine)
};
using BXEditGroupModelPtr = std::shared_ptr<BXEditGroupModel>;

// A list of channels.
class BXMyCategory : public BXModel
{
    BX_MODEL(BXMyCategory)
    BX_LIST(BXAction, actions, setActions)
    BX_LIST(BXCategoryModel, category_list, setCategory_list)
    BX_LIST(BXAction, menu, setMenu)
};
using BXMyCategoryPtr = std::shared_ptr<BXMyCategory>;

// The settings page of a magazine.
class BXMagazineCreate : public BXModel
{
    BX_MODEL(BXMagazineCreate)
    BX_LIST(BXAction, actions, setActions)
    BX_RECORD(BXMagazineModel, magazine, setMagazine)
};
using BXMagazineCreatePtr = std::shared_ptr<BXMagazineCreate>;

// The magazines of the search home.
class BXMagazineListModel : public BXModel
{
    BX_MODEL(BXMagazineListModel)
    BX_LIST(BXMagazineModel, magazine_list, setMagazine_list)
};
using BXMagazineListModelPtr = std::shared_ptr<BXMagazineListModel>;

// An article's page.
class BXArticleDetailModel : public BXModel
{
    BX_MODEL(BXArticleDetailModel)
    BX_RECORD(BXArticleModel, article, setArticle)
    BX_RECORD(BXMagazineModel, magazine, setMagazine)
    BX_RECORD(BXMagazineModel, source_magazine, setSource_magazine)
    BX_RECORD(BXUser, source_user, setSource_user)
    BX_LIST(BXLabel, label, setLabel)
    BX_RECORD(BXUser, user, setUser)
    BX_LIST(BXArticleModel, recommend, setRecommend)
    BX_LIST(BXAction, actions, setActions)
    BX_RECORD(BXShare, share, setShare)
public:
    // "转自 nickname 的《title》" from the source when the article was taken over
    // from another magazine, else "出自 nickname 的《title》" from its own.
    QString originText() const;
};
using BXArticleDetailModelPtr = std::shared_ptr<BXArticleDetailModel>;

// Magazines recommended for subscription.
class BXRecommendSubscribe : public BXModel
{
    BX_MODEL(BXRecommendSubscribe)
    BX_LIST(BXMagazineModel, recommend, setRecommend)
    BX_RECORD(BXAction, next_page, setNext_page)
    BX_LIST(BXAction, actions, setActions)
};
using BXRecommendSubscribePtr = std::shared_ptr<BXRecommendSubscribe>;

// The full lists behind the discovery page, and the topics open to a contribution.
class QVSpecialListModel : public BXModel
{
    BX_MODEL(QVSpecialListModel)
    BX_LIST(BXSpecialModel, special_list, setSpecial_list)
    BX_LIST(BXUser, user_list, setUser_list)
    BX_LIST(BXMagazineModel, magazine_list, setMagazine_list)
    BX_RECORD(BXAction, next_page, setNext_page)
    BX_LIST(BXAction, actions, setActions)
};
using QVSpecialListModelPtr = std::shared_ptr<QVSpecialListModel>;

// A channel's article feed, or the home recommendations with banners and topics.
class BXCategoryArticleModel : public BXModel
{
    BX_MODEL(BXCategoryArticleModel)
    BX_LIST(BXAdModel, ad_list, setAd_list)
    BX_LIST(BXArticleModel, article_list, setArticle_list)
    BX_LIST(GRecommendModel, recommend_special, setRecommend_special)
    BX_RECORD(BXAction, next_page, setNext_page)
    BX_LIST(BXAction, actions, setActions)
};
using BXCategoryArticleModelPtr = std::shared_ptr<BXCategoryArticleModel>;

// System messages; `actions` is the one delete action.
class BXMessageSys : public BXModel
{
    BX_MODEL(BXMessageSys)
    BX_RECORD(BXAction, actions, setActions)
    BX_LIST(BXMessageContent, message_list, setMessage_list)
    BX_RECORD(BXAction, next_page, setNext_page)
};
using BXMessageSysPtr = std::shared_ptr<BXMessageSys>;
