/*
 * Defines the special-topic, message and address-book records over their fields and derives the
 * few texts and tests their rows show. Each derived value reads fields through BXValue, so a
 * missing or oddly typed field gives the fallback text rather than failing. Address-book rows
 * build on the contact's user record and reuse that user's follow button text.
 */
#include "BaseLib/BXModel/BXSpecialRecords.h"

BX_DEFINE_MODEL(BXSpecialModel, BXModel, BXF_NUMBER(base_id), BXF_TEXT(name), BXF_TEXT(describe),
                BXF_TEXT(create_time), BXF_TEXT(change_time), BXF_RECORD(action, BXAction),
                BXF_NUMBER(is_subscribed), BXF_RECORD(img_info, BXPicture), BXF_NUMBER(allow_commit),
                BXF_NUMBER(isSelected))

BX_DEFINE_MODEL(GRecommendModel, BXModel, BXF_NUMBER(base_id), BXF_TEXT(name), BXF_TEXT(describe),
                BXF_TEXT(create_time), BXF_TEXT(change_time), BXF_RECORD(img_info, BXPicture),
                BXF_RECORD(action, BXAction))

BX_DEFINE_MODEL(QVSpecialDetailsHeaderModel, BXModel, BXF_NUMBER(base_id), BXF_TEXT(name), BXF_TEXT(describe),
                BXF_TEXT(create_time), BXF_TEXT(change_time), BXF_NUMBER(allow_commit), BXF_NUMBER(article_count),
                BXF_NUMBER(subscribe_count), BXF_FLAG(is_subscribed), BXF_RECORD(img_info, BXPicture))

BX_DEFINE_MODEL(QVSpecialDetailsItemModel, BXModel, BXF_NUMBER(base_id), BXF_NUMBER(special_id),
                BXF_NUMBER(article_id), BXF_TEXT(title), BXF_NUMBER(img_id), BXF_NUMBER(sort),
                BXF_TEXT(second_title), BXF_TEXT(second_title_color), BXF_FLAG(is_commit),
                BXF_NUMBER(commit_user_id), BXF_RECORD(commit_user, BXUser), BXF_RECORD(article, BXArticleModel))

BX_DEFINE_MODEL(BXMessageContent, BXModel, BXF_NUMBER(user_id), BXF_TEXT(type), BXF_NUMBER(status),
                BXF_NUMBER(content_id), BXF_TEXT(change_time), BXF_NUMBER(base_id), BXF_TEXT(content),
                BXF_TEXT(create_time), BXF_RECORD(action, BXAction), BXF_RECORD(send_user, BXUser))

BX_DEFINE_MODEL(BXRecommendMessageModel, BXModel, BXF_NUMBER(article_id), BXF_RECORD(article, BXArticleModel),
                BXF_NUMBER(user_id), BXF_TEXT(create_time), BXF_RECORD(user, BXUser))

BX_DEFINE_MODEL(BXAddressBookModel, BXModel, BXF_TEXT(name), BXF_TEXT(mobile), BXF_RECORD(user, BXUser))

QString BXSpecialModel::subscribeButtonText() const
{
    // intValue() turns a missing field into 0, so it reads as not subscribed; only exactly 1
    // counts, and 2 also gives "订阅".
    return is_subscribed().intValue() == 1 ? QStringLiteral("已订阅") : QStringLiteral("订阅");
}

QString QVSpecialDetailsHeaderModel::articleCountText() const
{
    // longLongValue() keeps counts beyond int range, and a missing count prints as "文章 0".
    return QStringLiteral("文章 %1").arg(article_count().longLongValue());
}

QString QVSpecialDetailsHeaderModel::subscribeCountText() const
{
    return QStringLiteral("订阅 %1").arg(subscribe_count().longLongValue());
}

bool BXMessageContent::opensSenderHome() const
{
    const BXActionPtr a = action();
    // A message without an action never opens the sender's home; rel must match "user.home"
    // exactly, case included.
    return a && a->rel() == QLatin1String("user.home");
}

bool BXAddressBookModel::isRegistered() const
{
    const BXUserPtr u = user();
    // Registration needs both a user record and an id that is present; an id of 0 is still present
    // and counts as registered.
    return u && !u->base_id().isNull();
}

QString BXAddressBookModel::statusText() const
{
    // user() is dereferenced only on the registered branch, where isRegistered() has already
    // proved it non-null.
    return isRegistered() ? QStringLiteral("荟页昵称：%1").arg(user()->nickname()) : QStringLiteral("未注册荟页");
}

QString BXAddressBookModel::buttonText() const
{
    // A registered contact shows the same follow text as any user row, taken from
    // BXUser::followButtonText().
    return isRegistered() ? user()->followButtonText() : QStringLiteral("邀请");
}
