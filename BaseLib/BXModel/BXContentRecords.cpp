/*
 * Defines the field lists of the content records and the display texts some of them offer. Every
 * helper builds its text from field values at the moment it is called and keeps no state. The two
 * magazine texts read the article's magazine record and use an empty title when there is none.
 */
#include "BaseLib/BXModel/BXContentRecords.h"

// Articles and magazines hold each other (an article's magazine and list, a magazine's
// article_list), which the header's forward declarations allow.
BX_DEFINE_MODEL(BXArticleModel, BXModel, BXF_NUMBER(base_id), BXF_TEXT(title), BXF_TEXT(url), BXF_TEXT(read_url),
                BXF_TEXT(base_description), BXF_NUMBER(user_id), BXF_NUMBER(magazine_id), BXF_NUMBER(category_id),
                BXF_NUMBER(group_id), BXF_NUMBER(view_count), BXF_NUMBER(share_count), BXF_NUMBER(like_count),
                BXF_NUMBER(is_like), BXF_TEXT(create_time), BXF_TEXT(change_time), BXF_RECORD(img_info, BXPicture),
                BXF_TEXT(img_url), BXF_NUMBER(canBeEdited), BXF_RECORD(magazine, BXMagazineModel),
                BXF_RECORD(share, BXShare), BXF_RECORD(user, BXUser), BXF_TEXT(tag), BXF_LIST(label_list, BXLabel),
                BXF_NUMBER(is_recommend), BXF_RECORD(source_magazine, BXMagazineModel), BXF_FLAG(is_menu_select),
                BXF_FLAG(is_more_list), BXF_NUMBER(author_recommend), BXF_TEXT(_type),
                BXF_LIST(list, BXMagazineModel))

BX_DEFINE_MODEL(BXMagazineModel, BXModel, BXF_NUMBER(base_id), BXF_TEXT(title), BXF_TEXT(base_description),
                BXF_RECORD(img_info, BXPicture), BXF_RECORD(template_img_info, BXPicture),
                BXF_NUMBER(article_count), BXF_NUMBER(subscribe_count), BXF_NUMBER(share_count),
                BXF_NUMBER(like_count), BXF_TEXT(create_time), BXF_TEXT(update_time), BXF_TEXT(change_time),
                BXF_NUMBER(template_id), BXF_NUMBER(template_img_id), BXF_NUMBER(is_subscribed),
                BXF_LIST(group_list, BXGroupList), BXF_LIST(article_list, BXArticleModel), BXF_FLAG(is_menu_select),
                BXF_NUMBER(user_id), BXF_RECORD(share, BXShare), BXF_NUMBER(update_count), BXF_NUMBER(view_count),
                BXF_NUMBER(img_id), BXF_FLAG(isSelected))

BX_DEFINE_MODEL(BXDingYue_Recommend, BXModel, BXF_NUMBER(base_id), BXF_TEXT(title), BXF_TEXT(base_description),
                BXF_RECORD(img_info, BXPicture), BXF_NUMBER(article_count), BXF_NUMBER(subscribe_count),
                BXF_NUMBER(share_count), BXF_NUMBER(like_count), BXF_TEXT(create_time), BXF_NUMBER(is_subscribed),
                BXF_NUMBER(update_count), BXF_NUMBER(user_id), BXF_LIST(article_list, BXArticleModel),
                BXF_TEXT(localTime), BXF_TEXT(lookType))

BX_DEFINE_MODEL(BXLabel, BXModel, BXF_NUMBER(base_id), BXF_NUMBER(sort), BXF_TEXT(name), BXF_NUMBER(is_select),
                BXF_NUMBER(category_id))

BX_DEFINE_MODEL(BXCategoryModel, BXModel, BXF_NUMBER(base_id), BXF_TEXT(name), BXF_NUMBER(sort), BXF_FLAG(is_default),
                BXF_RECORD(img_info, BXPicture), BXF_LIST(label_list, BXLabel))

BX_DEFINE_MODEL(BXGroupList, BXModel, BXF_NUMBER(base_id), BXF_NUMBER(magazine_id), BXF_NUMBER(sort), BXF_TEXT(name),
                BXF_TEXT(create_time), BXF_TEXT(change_time), BXF_NUMBER(status),
                BXF_LIST(article_list, BXArticleModel))

BX_DEFINE_MODEL(BXMyArticleModel, BXModel, BXF_NUMBER(article_count), BXF_TEXT(date),
                BXF_LIST(article_list, BXArticleModel), BXF_NUMBER(base_id), BXF_TEXT(name), BXF_NUMBER(sort))

BX_DEFINE_MODEL(BXCommentModel, BXModel, BXF_NUMBER(status), BXF_TEXT(content), BXF_NUMBER(base_id),
                BXF_NUMBER(user_id), BXF_TEXT(create_time), BXF_TEXT(delete_time), BXF_RECORD(user, BXUser))

BX_DEFINE_MODEL(BXAdModel, BXModel, BXF_NUMBER(base_id), BXF_TEXT(name), BXF_RECORD(img_info, BXPicture),
                BXF_TEXT(url), BXF_RECORD(action, BXAction))

BX_DEFINE_MODEL(BXTemplateModel, BXModel, BXF_NUMBER(base_id), BXF_NUMBER(name), BXF_LIST(config, BXConfigModel),
                BXF_RECORD(img_info, BXPicture), BXF_NUMBER(is_selected))

BX_DEFINE_MODEL(BXConfigModel, BXModel, BXF_TEXT(name), BXF_TEXT(font), BXF_TEXT(font_color), BXF_NUMBER(font_size),
                BXF_NUMBER(coordinate_x), BXF_NUMBER(coordinate_y), BXF_NUMBER(required))

BX_DEFINE_MODEL(BXUrlconten, BXModel, BXF_RECORD(img_info, BXPicture), BXF_TEXT(title), BXF_TEXT(url))

BX_DEFINE_MODEL(BXAddPrepare, BXModel, BXF_RECORD(url_content, BXUrlconten), BXF_RECORD(article, BXArticleModel),
                BXF_RECORD(category, BXCategoryModel), BXF_LIST(category_list, BXCategoryModel),
                BXF_LIST(magazine_list, BXMagazineModel), BXF_LIST(label_list, BXLabel), BXF_LIST(actions, BXAction))

BX_DEFINE_MODEL(BXMyContentDetail, BXModel, BXF_NUMBER(count), BXF_RECORD(action, BXAction))

BX_DEFINE_MODEL(BXMyContent, BXModel, BXF_RECORD(magazine, BXMyContentDetail), BXF_RECORD(article, BXMyContentDetail),
                BXF_RECORD(subscribe, BXMyContentDetail))

namespace {
// A null record gives an empty title, so the texts below show an empty 《》 rather than reading
// through a null pointer.
QString magazineTitle(const BXMagazineModelPtr &m)
{
    return m ? m->title() : QString();
}
}

bool BXArticleModel::isSuggestMagazine() const
{
    // Matched literally and case-sensitively against this tag; any other value, empty included,
    // gives false.
    return _type() == QLatin1String("suguest_magazine");
}

QString BXArticleModel::quotedDescription() const
{
    // Straight ASCII quotes on both sides: a description abc gives "abc", an empty one just the
    // two quotes.
    return QLatin1Char('"') + base_description() + QLatin1Char('"');
}

QString BXArticleModel::publishedInText() const
{
    // With a space after 发布在 and none in the 来自 text below; a magazine titled X gives 发布在 《X》.
    return QStringLiteral("发布在 《%1》").arg(magazineTitle(magazine()));
}

QString BXArticleModel::fromMagazineText() const
{
    return QStringLiteral("来自《%1》").arg(magazineTitle(magazine()));
}

QString BXArticleModel::viewCountText() const
{
    // Read as a whole number through longLongValue: a count of 1234 gives 浏览 1234.
    return QStringLiteral("浏览 %1").arg(view_count().longLongValue());
}

QString BXMagazineModel::subscribeButtonText() const
{
    // Only the value 1 counts as subscribed; any other value gives 订阅.
    return is_subscribed().intValue() == 1 ? QStringLiteral("已订阅") : QStringLiteral("订阅");
}

bool BXMagazineModel::showsSubscribeButton(qint64 accountId) const
{
    // An equal owner id means the signed-in user's own magazine, which hides the button.
    return user_id().longLongValue() != accountId;
}

QString BXLabel::displayName() const
{
    // A name abc gives #abc#.
    return QLatin1Char('#') + name() + QLatin1Char('#');
}

// The number is the size of the list actually held, not the article_count field: date text D with
// 3 articles gives D （3）, full-width brackets after a space.
QString BXMyArticleModel::sectionTitle() const
{
    // One arg() call, so a "%2" inside the date cannot be replaced too.
    return QStringLiteral("%1 （%2）").arg(date(), QString::number(article_list().size()));
}
