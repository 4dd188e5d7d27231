#include "Source/Core/Visitor/Controller/BXMyArticleListViewController.h"

BXMyArticleListViewController::BXMyArticleListViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXMyArticleListViewController::~BXMyArticleListViewController() = default;

void BXMyArticleListViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
}
