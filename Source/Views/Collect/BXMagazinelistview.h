#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Platform/UI/UIView.h"

#include <QHash>
#include <QPointer>
#include <functional>

class UIScrollView;

// A panel titled "将文章收集到" with the magazines' covers in a sideways row, a
// close button at the top right and a page button at the left edge. It only
// reports: a tapped cover, or that it was closed; its owner does the rest.
class BXMagazinelistview : public UIView
{
    Q_OBJECT
public:
    explicit BXMagazinelistview(const QRectF &frame, QWidget *parent = nullptr);

    // Shows the list (may be called again; the row is rebuilt).
    void loadMagazineViewWithList(const QList<BXMagazineModelPtr> &list);
    QList<BXMagazineModelPtr> dataArray() const { return m_data; }
    UIScrollView *scrollView() const { return m_scroll; }

    void setOnClickMagazineCallBack(std::function<void(const BXMagazineModelPtr &)> cb) { m_onMagazine = std::move(cb); }
    void setOnClickCloseListCallBack(std::function<void(QObject *)> cb) { m_onClose = std::move(cb); }

    void onClickMagazineBtn(int tag);
    void onClickClose();
    // The page button has no action of its own.
    void onClicKNextPage() {}

private:
    void loadTitleView();
    void loadcontentview();
    // Makes the covers in (or near) sight and drops those far from it.
    void fillCovers();
    QList<BXMagazineModelPtr> m_data;
    QHash<int, QList<QPointer<QWidget>>> m_made; // index -> its cover and button
    UIScrollView *m_scroll = nullptr;
    std::function<void(const BXMagazineModelPtr &)> m_onMagazine;
    std::function<void(QObject *)> m_onClose;
};
