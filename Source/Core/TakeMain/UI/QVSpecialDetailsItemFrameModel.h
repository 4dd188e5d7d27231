#pragma once
#include "BaseLib/BXModel/BXSpecialRecords.h"

#include <QRectF>

// Every frame of one special-topic article row, measured once when the page arrives,
// so the table only asks for heights and the row only copies frames.
class QVSpecialDetailsItemFrameModel : public BXModel
{
    BX_MODEL(QVSpecialDetailsItemFrameModel)
public:
    QVSpecialDetailsItemModelPtr model() const { return m_model; }
    QList<BXModelPtr> wrappedRecords() const override { return {m_model}; }
    // Stores the record and measures the row for the current screen width.
    void setModel(const QVSpecialDetailsItemModelPtr &model);
    static std::shared_ptr<QVSpecialDetailsItemFrameModel> make(const QVSpecialDetailsItemModelPtr &model);

    QRectF recommendLabel_Frame() const { return m_recommend; }
    QRectF titleLabel_Frame() const { return m_title; }
    QRectF picView_Frame() const { return m_pic; }
    QRectF lineView_Frame() const { return m_line; }
    // The bottom strip; the next three are inside it.
    QRectF toQuivPageView_Frame() const { return m_strip; }
    QRectF userNameBtn_Frame() const { return m_userName; }
    QRectF tuijianStrLabel_Frame() const { return m_tuijian; }
    QRectF seeNumberLabel_Frame() const { return m_seeNumber; }
    QRectF maginView_Frame() const { return m_magin; }
    double cellHeight() const { return m_cellHeight; }

    // Texts the row shows, taken from the record.
    QString recommendText() const;
    QString titleText() const;
    QString imageUrl() const;
    QString seeNumberText() const;
    QString nickname() const;
    bool hasContributor() const;

    static QFont recommendFont();
    static QFont titleFont();
    static QFont smallFont();

private:
    void settingFrame();
    QVSpecialDetailsItemModelPtr m_model;
    QRectF m_recommend, m_title, m_pic, m_line, m_strip, m_userName, m_tuijian, m_seeNumber, m_magin;
    double m_cellHeight = 0;
};
using QVSpecialDetailsItemFrameModelPtr = std::shared_ptr<QVSpecialDetailsItemFrameModel>;
