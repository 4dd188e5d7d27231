#pragma once
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QString>
#include <QVariantMap>

// The magazine editor ("编辑荟页"), opened with magazine.edit_config as m_action and the magazine's id.
class BXFoundMainViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXFoundMainViewController(QObject *parent = nullptr);
    ~BXFoundMainViewController() override;
    QString magazineid() const { return m_magazineid; }
    void setMagazineid(const QString &id) { m_magazineid = id; }

protected:
    void viewDidLoad() override;

private:
    QString m_magazineid;
};
