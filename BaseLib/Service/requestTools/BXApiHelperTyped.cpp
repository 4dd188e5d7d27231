#include "BaseLib/BXModel/BXDataParse.h"
#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXHeldWrites.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"

// Every typed request is the core request plus a parse rule, and for the writes kept in
// BXHeldWrites what became of them.

using namespace BXDataParse;

namespace {
QString envelopeInfo(const BXResPtr &res)
{
    return res ? res->info() : QString();
}

// The writes whose outcome the road keeps in BXHeldWrites (account writes, a feedback): one identical
// to a write whose outcome is unknown is not sent (the sender hears its sentence, on the event loop
// like any answer); one sent is noted when its answer never comes (its outcome unknown, or failed),
// and forgotten once it comes. The road's own table holds back the other writes.
void sendTyped(BXApiHelper *api, const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,
               BXSuccessBlock success, BXSysFailureBlock bxSysFailure, BXHttpFailureBlock httpFailure,
               BXParseHook rule)
{
    const QString rel = action ? action->rel() : QString();
    if (!BXHeldWrites::keptHere(rel)) {
        api->requestWithBXAction(action, params, files, std::move(success), std::move(bxSysFailure),
                                 std::move(httpFailure), envelopeInfo, std::move(rule));
        return;
    }
    if (const QString held = BXHeldWrites::heldNote(rel, params, action->href(), action->params()); !held.isEmpty()) {
        QMetaObject::invokeMethod(
            api, [httpFailure, held] { if (httpFailure) httpFailure(held); }, Qt::QueuedConnection);
        return;
    }
    api->requestWithBXAction(
        action, params, files,
        [success = std::move(success), rel, params](int status, const QString &info, const BXData &data) {
            BXHeldWrites::answered(rel, params);
            if (success)
                success(status, info, data);
        },
        [sys = std::move(bxSysFailure), rel, params](int status, const QString &info) {
            BXHeldWrites::answered(rel, params);
            if (sys)
                sys(status, info);
        },
        [http = std::move(httpFailure), rel, params](const QString &text) {
            BXHeldWrites::unanswered(rel, params, BXUnknownWrites::isOutcomeText(text));
            if (http)
                http(text);
        },
        envelopeInfo, std::move(rule));
}
}

#define BX_TYPED_IMPL(name, rule)                                                                         \
    void BXApiHelper::name(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,     \
                           BXSuccessBlock success, BXSysFailureBlock bxSysFailure,                          \
                           BXHttpFailureBlock httpFailure)                                                  \
    {                                                                                                      \
        sendTyped(this, action, params, files, std::move(success), std::move(bxSysFailure),               \
                  std::move(httpFailure), rule);                                                           \
    }

BX_TYPED_IMPL(apimainUpdate, raw())
BX_TYPED_IMPL(apiHomeCategoryArticle, record<BXCategoryArticleModel>())
BX_TYPED_IMPL(apiMyCategory, record<BXMyCategoryModel>())
BX_TYPED_IMPL(apiSubscribeRecommend, record<BXRecommendSubscribe>())
BX_TYPED_IMPL(apiSubscribeHome, record<BXSubscribeHome>())
BX_TYPED_IMPL(apiSearchHome, record<BXMagazineListModel>())
BX_TYPED_IMPL(apiSearchSearch, record<BXSearchResult>())
BX_TYPED_IMPL(apiMagazineCreate, record<BXMagazineCreate>())
BX_TYPED_IMPL(apiAddMagazine, record<BXMagazineModel>())
BX_TYPED_IMPL(apiArticleDetail, record<BXArticleDetailModel>())
BX_TYPED_IMPL(apiMagazine_user_magazine_list, record<BXMagazine_list>())
BX_TYPED_IMPL(apiMyHome, record<BXMyHomeModel>())
BX_TYPED_IMPL(apiMyMessageSys, record<BXMessageSys>())
BX_TYPED_IMPL(apiForwardMessage, record<BXMessageforward>())
BX_TYPED_IMPL(apiAccountChangePwd, nothing())
BX_TYPED_IMPL(apiMainFeedback, nothing())
BX_TYPED_IMPL(apiMyArticle, record<BXMyArticleListModel>())
BX_TYPED_IMPL(apiArticleDelete, nothing())
BX_TYPED_IMPL(apiMySubscribe, record<BXMySubscribeListModel>())
BX_TYPED_IMPL(apiMagazineUnSubscribe, nothing())
BX_TYPED_IMPL(apiMagazineSubscribe, nothing())
BX_TYPED_IMPL(apiMagazineDetail, record<BXMagazineCoverListModel>())
BX_TYPED_IMPL(apiAdd_prepare, record<BXArticleModel>())
BX_TYPED_IMPL(apiArticle_Add_prepare, record<BXAddPrepare>())
BX_TYPED_IMPL(apiMainuploadimg, firstImage())
BX_TYPED_IMPL(apiAccountLogin, recordFromMember<BXUser>(QStringLiteral("user")))
BX_TYPED_IMPL(apiAccountLogout, raw())
BX_TYPED_IMPL(apiAccountGetCode, nothing())
BX_TYPED_IMPL(apiAccountRegister, recordFromMember<BXUser>(QStringLiteral("account")))
BX_TYPED_IMPL(apiAccountForgetPassword, nothing())
BX_TYPED_IMPL(apiMyEdit, record<BXUser>())
BX_TYPED_IMPL(apiPublicRequest, nothing())
BX_TYPED_IMPL(apiMymagazineRequest, record<BXMymagazine>())
BX_TYPED_IMPL(apiDiscoveryHomeRequest, record<BXDiscoveryHomeModel>())
BX_TYPED_IMPL(apiDiscoverySpecialRequest, record<QVSpecialListModel>())
BX_TYPED_IMPL(apiSpecialDetailPageRequest, record<QVSpecialDetailsModel>())
BX_TYPED_IMPL(apiArticleMoreListRequest, record<BXMyArticleListModel>())
BX_TYPED_IMPL(apiMyFollowingRequest, record<BXFollowModel>())
BX_TYPED_IMPL(apiUserFollowRequest, nothing())
BX_TYPED_IMPL(apiUserUnFollowRequest, nothing())
BX_TYPED_IMPL(apiContactsCheckDataRequest, record<BXAddressBookList>())
BX_TYPED_IMPL(apiContactsInviteRequest, nothing())
BX_TYPED_IMPL(apiMainRegisterPushDeviceRequest, nothing())
BX_TYPED_IMPL(apiArticleCommentsRequest, record<BXArticleCommentsModel>())
BX_TYPED_IMPL(apiArticleCommentAddRequest, nothing())
BX_TYPED_IMPL(apiArticleCommentDeleteRequest, nothing())
BX_TYPED_IMPL(apiSpecialCommitRequest, nothing())
BX_TYPED_IMPL(apiSpecialAllowCommitListRequest, record<QVSpecialListModel>())
BX_TYPED_IMPL(apiArticleAuthorRecommendRequest, nothing())
BX_TYPED_IMPL(apiArticleAuthorNotRecommendRequest, nothing())
BX_TYPED_IMPL(apiMagazineCreate_cover, recordFromMember<BXPicture>(QStringLiteral("img_info")))
BX_TYPED_IMPL(apiMyMessageLike, record<BXMessageLike>())
BX_TYPED_IMPL(apiMagazineShare, nothing())
BX_TYPED_IMPL(apiMagazineArticle, record<BXEditMagazineArticleListModel>())
BX_TYPED_IMPL(apiMagazineGroup, record<BXEditGroupModel>())
BX_TYPED_IMPL(apiMagazineGroupDelete, nothing())
BX_TYPED_IMPL(apiMagazineGroupEdit, nothing())
BX_TYPED_IMPL(apiMagazineGroupAdd, record<BXGroupList>())
BX_TYPED_IMPL(apiAddlabelRequest, raw())
BX_TYPED_IMPL(apiPinDaoRequest, record<BXMyCategory>())
BX_TYPED_IMPL(apiMyFollowerRequest, record<BXFollowModel>())
