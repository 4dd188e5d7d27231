#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"

// Special topics (专题), the messages a user receives, and address-book
// contacts as the server matched them to users.

// A special topic as lists show it.
class BXSpecialModel : public BXModel
{
    BX_MODEL(BXSpecialModel)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(name, setName)
    BX_TEXT(describe, setDescribe)
    BX_TEXT(create_time, setCreate_time)
    BX_TEXT(change_time, setChange_time)
    BX_RECORD(BXAction, action, setAction)
    BX_NUMBER(is_subscribed, setIs_subscribed)
    BX_RECORD(BXPicture, img_info, setImg_info)
    BX_NUMBER(allow_commit, setAllow_commit)
    BX_NUMBER(isSelected, setIsSelected)
public:
    // "已订阅" when the signed-in user subscribes; an empty number reads as not subscribed.
    QString subscribeButtonText() const;
};
using BXSpecialModelPtr = std::shared_ptr<BXSpecialModel>;

// A special topic recommended at the head of the home recommendations.
class GRecommendModel : public BXModel
{
    BX_MODEL(GRecommendModel)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(name, setName)
    BX_TEXT(describe, setDescribe)
    BX_TEXT(create_time, setCreate_time)
    BX_TEXT(change_time, setChange_time)
    BX_RECORD(BXPicture, img_info, setImg_info)
    BX_RECORD(BXAction, action, setAction)
};
using GRecommendModelPtr = std::shared_ptr<GRecommendModel>;

// The head of a special topic's page.
class QVSpecialDetailsHeaderModel : public BXModel
{
    BX_MODEL(QVSpecialDetailsHeaderModel)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(name, setName)
    BX_TEXT(describe, setDescribe)
    BX_TEXT(create_time, setCreate_time)
    BX_TEXT(change_time, setChange_time)
    BX_NUMBER(allow_commit, setAllow_commit)
    BX_NUMBER(article_count, setArticle_count)
    BX_NUMBER(subscribe_count, setSubscribe_count)
    BX_FLAG(is_subscribed, setIs_subscribed)
    BX_RECORD(BXPicture, img_info, setImg_info)
public:
    // "文章 n" and "订阅 n".
    QString articleCountText() const;
    QString subscribeCountText() const;
};
using QVSpecialDetailsHeaderModelPtr = std::shared_ptr<QVSpecialDetailsHeaderModel>;

// One article of a special topic.
class QVSpecialDetailsItemModel : public BXModel
{
    BX_MODEL(QVSpecialDetailsItemModel)
    BX_NUMBER(base_id, setBase_id)
    BX_NUMBER(special_id, setSpecial_id)
    BX_NUMBER(article_id, setArticle_id)
    BX_TEXT(title, setTitle)
    BX_NUMBER(img_id, setImg_id)
    BX_NUMBER(sort, setSort)
    BX_TEXT(second_title, setSecond_title)
    BX_TEXT(second_title_color, setSecond_title_color)
    BX_FLAG(is_commit, setIs_commit)
    BX_NUMBER(commit_user_id, setCommit_user_id)
    BX_RECORD(BXUser, commit_user, setCommit_user)
    BX_RECORD(BXArticleModel, article, setArticle)
};
using QVSpecialDetailsItemModelPtr = std::shared_ptr<QVSpecialDetailsItemModel>;

// A message in the user's message lists.
class BXMessageContent : public BXModel
{
    BX_MODEL(BXMessageContent)
    BX_NUMBER(user_id, setUser_id)
    BX_TEXT(type, setType)
    BX_NUMBER(status, setStatus)
    BX_NUMBER(content_id, setContent_id)
    BX_TEXT(change_time, setChange_time)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(content, setContent)
    BX_TEXT(create_time, setCreate_time)
    BX_RECORD(BXAction, action, setAction)
    BX_RECORD(BXUser, send_user, setSend_user)
public:
    // A tap opens the sender's home page (through the launch document's
    // `user.home`) instead of handing the message's own action to the router.
    bool opensSenderHome() const;
};
using BXMessageContentPtr = std::shared_ptr<BXMessageContent>;

// Another user's recommendation of an article to the signed-in user.
class BXRecommendMessageModel : public BXModel
{
    BX_MODEL(BXRecommendMessageModel)
    BX_NUMBER(article_id, setArticle_id)
    BX_RECORD(BXArticleModel, article, setArticle)
    BX_NUMBER(user_id, setUser_id)
    BX_TEXT(create_time, setCreate_time)
    BX_RECORD(BXUser, user, setUser)
};
using BXRecommendMessageModelPtr = std::shared_ptr<BXRecommendMessageModel>;

// One contact of the address book, as the server answered it.
class BXAddressBookModel : public BXModel
{
    BX_MODEL(BXAddressBookModel)
    BX_TEXT(name, setName)
    BX_TEXT(mobile, setMobile)
    BX_RECORD(BXUser, user, setUser)
public:
    // A contact whose user has no id is not registered with the service.
    bool isRegistered() const;
    // "荟页昵称：nickname" for a registered contact, "未注册荟页" otherwise.
    QString statusText() const;
    // The follow button's text for a registered contact, "邀请" otherwise.
    QString buttonText() const;
};
using BXAddressBookModelPtr = std::shared_ptr<BXAddressBookModel>;
