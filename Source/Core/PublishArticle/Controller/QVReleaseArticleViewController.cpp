#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"

QVReleaseArticleViewController::QVReleaseArticleViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    setTitle(QStringLiteral("发文"));
}

QVReleaseArticleViewController::~QVReleaseArticleViewController() = default;

void QVReleaseArticleViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    setNaviBarTitle(title());

}
