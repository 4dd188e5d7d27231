#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QRectF>
#include <functional>

class BXRoundImageView;
class UIButton;
class UILabel;
class UIView;

// The rows of a magazine or a user that a search finds or the subscriptions recommend: a
// picture on the left, a title beside it, the row's own labels under the title, a full-size
// button over the labels and a faint rule under the row. Frames are drawn for a 320-point-wide
// screen and scaled.
class BXPictureRowCell : public BXBindableCell
{
    Q_OBJECT
public:
    UIView *mainview_() const { return m_main; }
    UILabel *title_label_() const { return m_title; }
    UIButton *list_btn_() const { return m_list; }
    UIView *line_label_() const { return m_line; }

protected:
    // whiteMain: the content lies on a white view; else on a clear one over a white row.
    BXPictureRowCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent,
                     const QString &pictureName, bool whiteMain);
    // The button and the rule, once the row's labels are made (the button lies over them).
    void addListButtonAndLine();
    // listWidth 0: the screen's width.
    void layoutRow(double height, const QRectF &picture, const QRectF &title, double listWidth = 0);

    UIView *m_main;
    BXRoundImageView *m_cover;
    UILabel *m_title;
    UIButton *m_list = nullptr;
    UIView *m_line = nullptr;
};

// A magazine with a subscribe button (over the full-size button). The row only shows its
// record and reports the two taps; its host decides what they do and changes the record
// (then reloads) after a toggle.
class BXMagazineRowCell : public BXPictureRowCell
{
    Q_OBJECT
public:
    using MagazineCallBack = std::function<void(const BXMagazineModelPtr &)>;
    void setOnClickListCallBack(MagazineCallBack cb) { m_onList = std::move(cb); }
    void setOnClickSubscribeCallBack(MagazineCallBack cb) { m_onDingYue = std::move(cb); }
    BXMagazineModelPtr magazine() const { return m_magazine; }
    // Fills the row from its record.
    virtual void setcontrollerdate(const BXMagazineModelPtr &magazine);
    void setModel_source(const BXModelPtr &model) override;
    void onClickListBtn();
    void onClickSubscribeBtn();

    UILabel *take_description_label_() const { return m_desc; }
    UIButton *take_dingyue_btn_() const { return m_subscribe; }

protected:
    BXMagazineRowCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent,
                      const QString &coverName, bool whiteMain);
    // The signed-in user's own magazine shows no subscribe button.
    virtual bool isOwn(const BXMagazineModel &magazine) const = 0;
    void layoutMagazineRow(double height, const QRectF &cover, const QRectF &title, const QRectF &desc,
                           const QRectF &subscribe, double listWidth = 0);

    UILabel *m_desc;
    UIButton *m_subscribe;

private:
    BXMagazineModelPtr m_magazine;
    MagazineCallBack m_onList;
    MagazineCallBack m_onDingYue;
};
