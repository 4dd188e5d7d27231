/*
 * Defines each typed request that the header declares through BXApiTypedRequests.def as a one-line
 * forward to requestWithBXAction. The action, parameters, files and the caller's three callbacks
 * pass through unchanged. Every typed request gets the same info hook, envelopeInfo. The only
 * thing that differs between them is the parse hook, a BXDataParse rule chosen per request, which
 * decides what the success callback receives as its data.
 */
#include "BaseLib/BXModel/BXDataParse.h"
#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"

// Every typed request is the core request plus a parse rule; nothing else.

using namespace BXDataParse;

namespace {
// Info hook shared by every typed request. It returns the response's info text, or an empty string
// when there is no response object, so the hook never dereferences a null pointer.
QString envelopeInfo(const BXResPtr &res)
{
    return res ? res->info() : QString();
}
}

#define BX_TYPED_IMPL(name, rule)                                                                         \
    void BXApiHelper::name(const BXActionPtr &action, const BXParamDic &params, const BXParamDic &files,     \
                           BXSuccessBlock success, BXSysFailureBlock bxSysFailure,                          \
                           BXHttpFailureBlock httpFailure)                                                  \
    {                                                                                                      \
        requestWithBXAction(action, params, files, std::move(success), std::move(bxSysFailure),            \
                            std::move(httpFailure), envelopeInfo, rule);                                   \
    }

// Rules may repeat across requests. For example, apiMyArticle and apiArticleMoreListRequest both
// parse into BXMyArticleListModel, and the follow lists share BXFollowModel. Adding a request
// takes a line here and an entry in the .def file.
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
