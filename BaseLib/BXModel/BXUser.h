#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"

// A user as other users and the signed-in user see them.
class BXUser : public BXModel
{
    BX_MODEL(BXUser)
    BX_NUMBER(base_id, setBase_id)
    BX_TEXT(username, setUsername)
    BX_TEXT(mobile, setMobile)
    BX_TEXT(nickname, setNickname)
    BX_NUMBER(sex, setSex)
    BX_RECORD(BXPicture, img_info, setImg_info)
    BX_TEXT(base_description, setBase_description)
    BX_NUMBER(status, setStatus)
    BX_TEXT(status_text, setStatus_text)
    BX_TEXT(create_time, setCreate_time)
    BX_TEXT(change_time, setChange_time)
    BX_NUMBER(title, setTitle)
    BX_TEXT(title_text, setTitle_text)
    BX_NUMBER(article_count, setArticle_count)
    BX_NUMBER(magazine_count, setMagazine_count)
    BX_NUMBER(subscribe_count, setSubscribe_count)
    BX_NUMBER(following_count, setFollowing_count)
    BX_NUMBER(follower_count, setFollower_count)
    BX_NUMBER(following_status, setFollowing_status)
    BX_NUMBER(follower_status, setFollower_status)
public:
    // The follow button's text for this user's row.
    QString followButtonText() const;
    // "关注 n" and "粉丝 n", counts read as whole numbers (missing: 0).
    QString followingCountText() const;
    QString followerCountText() const;
    // A non-zero verification mark shows the V badge.
    bool isVerified() const;
};
using BXUserPtr = std::shared_ptr<BXUser>;

// The signed-in account as a record; built only from the account row.
class BXUserData : public BXModel
{
    BX_MODEL(BXUserData)
    BX_TEXT(token, setToken)
    BX_RECORD(BXUser, user, setUser)
};
using BXUserDataPtr = std::shared_ptr<BXUserData>;
