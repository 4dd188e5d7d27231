#pragma once
#include "BaseLib/BXModel/BXUser.h"

// The things the service deals in: articles, magazines and their groups,
// categories and labels, comments, banners, cover templates, the publishing
// preparation and the counters of the user's home page.

class BXMagazineModel;
class BXGroupList;
class BXLabel;
class BXConfigModel;
class BXMyContentDetail;

// An article collected into a magazine, or an entry of a feed.
class BXArticleModel : public BXModel
{
    BX_MODEL(BXArticleModel)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(title, setTitle)
    BX_TEXT(url, setUrl)
    BX_TEXT(read_url, setRead_url)
    BX_TEXT(base_description, setBase_description)
    BX_NUMBER(user_id, setUser_id)
    BX_NUMBER(magazine_id, setMagazine_id)
    BX_NUMBER(category_id, setCategory_id)
    BX_NUMBER(group_id, setGroup_id)
    BX_NUMBER(view_count, setView_count)
    BX_NUMBER(share_count, setShare_count)
    BX_NUMBER(like_count, setLike_count)
    BX_NUMBER(is_like, setIs_like)
    BX_TEXT(create_time, setCreate_time)
    BX_TEXT(change_time, setChange_time)
    BX_RECORD(BXPicture, img_info, setImg_info)
    BX_TEXT(img_url, setImg_url)
    BX_NUMBER(canBeEdited, setCanBeEdited)
    BX_RECORD(BXMagazineModel, magazine, setMagazine)
    BX_RECORD(BXShare, share, setShare)
    BX_RECORD(BXUser, user, setUser)
    BX_TEXT(tag, setTag)
    BX_LIST(BXLabel, label_list, setLabel_list)
    BX_NUMBER(is_recommend, setIs_recommend)
    BX_RECORD(BXMagazineModel, source_magazine, setSource_magazine)
    BX_FLAG(is_menu_select, setIs_menu_select)
    BX_FLAG(is_more_list, setIs_more_list)
    BX_NUMBER(author_recommend, setAuthor_recommend)
    BX_TEXT(_type, set_type)
    BX_LIST(BXMagazineModel, list, setList)
public:
    // An entry that carries magazine suggestions in `list` instead of an article.
    bool isSuggestMagazine() const;
    // The recommendation between straight double quotes, as feed rows show it.
    QString quotedDescription() const;
    // "发布在 《…》" and "来自《…》" with the holding magazine's title.
    QString publishedInText() const;
    QString fromMagazineText() const;
    // "浏览 n" with the view count read as a whole number (missing: 0).
    QString viewCountText() const;
};
using BXArticleModelPtr = std::shared_ptr<BXArticleModel>;

// A magazine: a user's collection of articles.
class BXMagazineModel : public BXModel
{
    BX_MODEL(BXMagazineModel)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(title, setTitle)
    BX_TEXT(base_description, setBase_description)
    BX_RECORD(BXPicture, img_info, setImg_info)
    BX_RECORD(BXPicture, template_img_info, setTemplate_img_info)
    BX_NUMBER(article_count, setArticle_count)
    BX_NUMBER(subscribe_count, setSubscribe_count)
    BX_NUMBER(share_count, setShare_count)
    BX_NUMBER(like_count, setLike_count)
    BX_TEXT(create_time, setCreate_time)
    BX_TEXT(update_time, setUpdate_time)
    BX_TEXT(change_time, setChange_time)
    BX_NUMBER(template_id, setTemplate_id)
    BX_NUMBER(template_img_id, setTemplate_img_id)
    BX_NUMBER(is_subscribed, setIs_subscribed)
    BX_LIST(BXGroupList, group_list, setGroup_list)
    BX_LIST(BXArticleModel, article_list, setArticle_list)
    BX_FLAG(is_menu_select, setIs_menu_select)
    BX_NUMBER(user_id, setUser_id)
    BX_RECORD(BXShare, share, setShare)
    BX_NUMBER(update_count, setUpdate_count)
    BX_NUMBER(view_count, setView_count)
    BX_NUMBER(img_id, setImg_id)
    BX_FLAG(isSelected, setIsSelected)
public:
    // "已订阅" when the signed-in user subscribes, else "订阅".
    QString subscribeButtonText() const;
    // No subscribe button on the signed-in user's own magazines.
    bool showsSubscribeButton(qint64 accountId) const;
};
using BXMagazineModelPtr = std::shared_ptr<BXMagazineModel>;

// A recommended magazine in the shape of a subscription row.
class BXDingYue_Recommend : public BXModel
{
    BX_MODEL(BXDingYue_Recommend)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(title, setTitle)
    BX_TEXT(base_description, setBase_description)
    BX_RECORD(BXPicture, img_info, setImg_info)
    BX_NUMBER(article_count, setArticle_count)
    BX_NUMBER(subscribe_count, setSubscribe_count)
    BX_NUMBER(share_count, setShare_count)
    BX_NUMBER(like_count, setLike_count)
    BX_TEXT(create_time, setCreate_time)
    BX_NUMBER(is_subscribed, setIs_subscribed)
    BX_NUMBER(update_count, setUpdate_count)
    BX_NUMBER(user_id, setUser_id)
    BX_LIST(BXArticleModel, article_list, setArticle_list)
    BX_TEXT(localTime, setLocalTime)
    BX_TEXT(lookType, setLookType)
};
using BXDingYue_RecommendPtr = std::shared_ptr<BXDingYue_Recommend>;

// A label of articles within a category.
class BXLabel : public BXModel
{
    BX_MODEL(BXLabel)
    BX_NUMBER(base_id, setBase_id)
    BX_NUMBER(sort, setSort)
    BX_TEXT(name, setName)
    BX_NUMBER(is_select, setIs_select)
    BX_NUMBER(category_id, setCategory_id)
public:
    // "#name#", as the article screen shows a label.
    QString displayName() const;
};
using BXLabelPtr = std::shared_ptr<BXLabel>;

// A category (channel) of articles.
class BXCategoryModel : public BXModel
{
    BX_MODEL(BXCategoryModel)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(name, setName)
    BX_NUMBER(sort, setSort)
    BX_FLAG(is_default, setIs_default)
    BX_RECORD(BXPicture, img_info, setImg_info)
    BX_LIST(BXLabel, label_list, setLabel_list)
};
using BXCategoryModelPtr = std::shared_ptr<BXCategoryModel>;

// A group (column) of a magazine.
class BXGroupList : public BXModel
{
    BX_MODEL(BXGroupList)
    BX_NUMBER(base_id, setBase_id)
    BX_NUMBER(magazine_id, setMagazine_id)
    BX_NUMBER(sort, setSort)
    BX_TEXT(name, setName)
    BX_TEXT(create_time, setCreate_time)
    BX_TEXT(change_time, setChange_time)
    BX_NUMBER(status, setStatus)
    BX_LIST(BXArticleModel, article_list, setArticle_list)
};
using BXGroupListPtr = std::shared_ptr<BXGroupList>;

// A section of an article list: a magazine group, or one day of a dated list.
class BXMyArticleModel : public BXModel
{
    BX_MODEL(BXMyArticleModel)
    BX_NUMBER(article_count, setArticle_count)
    BX_TEXT(date, setDate)
    BX_LIST(BXArticleModel, article_list, setArticle_list)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(name, setName)
    BX_NUMBER(sort, setSort)
public:
    // "date （n）" with the number of articles the section holds.
    QString sectionTitle() const;
};
using BXMyArticleModelPtr = std::shared_ptr<BXMyArticleModel>;

// A comment on an article.
class BXCommentModel : public BXModel
{
    BX_MODEL(BXCommentModel)
    BX_NUMBER(status, setStatus)
    BX_TEXT(content, setContent)
    BX_NUMBER(base_id, setBase_id)
    BX_NUMBER(user_id, setUser_id)
    BX_TEXT(create_time, setCreate_time)
    BX_TEXT(delete_time, setDelete_time)
    BX_RECORD(BXUser, user, setUser)
};
using BXCommentModelPtr = std::shared_ptr<BXCommentModel>;

// A banner of a feed page.
class BXAdModel : public BXModel
{
    BX_MODEL(BXAdModel)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(name, setName)
    BX_RECORD(BXPicture, img_info, setImg_info)
    BX_TEXT(url, setUrl)
    BX_RECORD(BXAction, action, setAction)
};
using BXAdModelPtr = std::shared_ptr<BXAdModel>;

// A cover template for a magazine.
class BXTemplateModel : public BXModel
{
    BX_MODEL(BXTemplateModel)
    BX_NUMBER(base_id, setBase_id)
    BX_NUMBER(name, setName)
    BX_LIST(BXConfigModel, config, setConfig)
    BX_RECORD(BXPicture, img_info, setImg_info)
    BX_NUMBER(is_selected, setIs_selected)
};
using BXTemplateModelPtr = std::shared_ptr<BXTemplateModel>;

// One text field on a cover template.
class BXConfigModel : public BXModel
{
    BX_MODEL(BXConfigModel)
    BX_TEXT(name, setName)
    BX_TEXT(font, setFont)
    BX_TEXT(font_color, setFont_color)
    BX_NUMBER(font_size, setFont_size)
    BX_NUMBER(coordinate_x, setCoordinate_x)
    BX_NUMBER(coordinate_y, setCoordinate_y)
    BX_NUMBER(required, setRequired)
};
using BXConfigModelPtr = std::shared_ptr<BXConfigModel>;

// What the server read from a web address given for publishing.
class BXUrlconten : public BXModel
{
    BX_MODEL(BXUrlconten)
    BX_RECORD(BXPicture, img_info, setImg_info)
    BX_TEXT(title, setTitle)
    BX_TEXT(url, setUrl)
};
using BXUrlcontenPtr = std::shared_ptr<BXUrlconten>;

// Everything the publish form offers for a link.
class BXAddPrepare : public BXModel
{
    BX_MODEL(BXAddPrepare)
    BX_RECORD(BXUrlconten, url_content, setUrl_content)
    BX_RECORD(BXArticleModel, article, setArticle)
    BX_RECORD(BXCategoryModel, category, setCategory)
    BX_LIST(BXCategoryModel, category_list, setCategory_list)
    BX_LIST(BXMagazineModel, magazine_list, setMagazine_list)
    BX_LIST(BXLabel, label_list, setLabel_list)
    BX_LIST(BXAction, actions, setActions)
};
using BXAddPreparePtr = std::shared_ptr<BXAddPrepare>;

// One counter of the user's home page and what it opens.
class BXMyContentDetail : public BXModel
{
    BX_MODEL(BXMyContentDetail)
    BX_NUMBER(count, setCount)
    BX_RECORD(BXAction, action, setAction)
};
using BXMyContentDetailPtr = std::shared_ptr<BXMyContentDetail>;

// The counters of the user's home page.
class BXMyContent : public BXModel
{
    BX_MODEL(BXMyContent)
    BX_RECORD(BXMyContentDetail, magazine, setMagazine)
    BX_RECORD(BXMyContentDetail, article, setArticle)
    BX_RECORD(BXMyContentDetail, subscribe, setSubscribe)
};
using BXMyContentPtr = std::shared_ptr<BXMyContent>;
