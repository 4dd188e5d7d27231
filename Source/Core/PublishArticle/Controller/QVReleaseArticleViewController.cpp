#include "Source/Core/PublishArticle/Controller/QVReleaseArticleViewController.h"

QVReleaseArticleViewController::QVReleaseArticleViewController(QObject *parent)
    : UIViewController(parent)
{
    setTitle(QStringLiteral("发文"));
}

QVReleaseArticleViewController::~QVReleaseArticleViewController() = default;

void QVReleaseArticleViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();

}
