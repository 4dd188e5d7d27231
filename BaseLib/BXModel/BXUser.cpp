/*
 * Defines the user and signed-in account records and derives a user row's follow text, count
 * labels and verification badge from the server's numeric fields.
 */
#include "BaseLib/BXModel/BXUser.h"

BX_DEFINE_MODEL(BXUser, BXModel, BXF_NUMBER(base_id), BXF_TEXT(username), BXF_TEXT(mobile), BXF_TEXT(nickname),
                BXF_NUMBER(sex), BXF_RECORD(img_info, BXPicture), BXF_TEXT(base_description), BXF_NUMBER(status),
                BXF_TEXT(status_text), BXF_TEXT(create_time), BXF_TEXT(change_time), BXF_NUMBER(title),
                BXF_TEXT(title_text), BXF_NUMBER(article_count), BXF_NUMBER(magazine_count),
                BXF_NUMBER(subscribe_count), BXF_NUMBER(following_count), BXF_NUMBER(follower_count),
                BXF_NUMBER(following_status), BXF_NUMBER(follower_status))

BX_DEFINE_MODEL(BXUserData, BXModel, BXF_TEXT(token), BXF_RECORD(user, BXUser))

QString BXUser::followButtonText() const
{
    // Any following_status other than exactly 1, missing included, offers to follow; following 1
    // with follower 0 gives "已关注".
    if (following_status().intValue() != 1)
        return QStringLiteral("关注");
    return follower_status().intValue() == 1 ? QStringLiteral("相互关注") : QStringLiteral("已关注");
}

QString BXUser::followingCountText() const
{
    // intValue() gives 0 for a count beyond int range, so such a count prints "关注 0".
    return QStringLiteral("关注 %1").arg(following_count().intValue());
}

QString BXUser::followerCountText() const
{
    return QStringLiteral("粉丝 %1").arg(follower_count().intValue());
}

bool BXUser::isVerified() const
{
    // A missing title reads as 0; any other value, 2 or -1, shows the badge.
    return title().longLongValue() != 0;
}
