#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Source/Core/EditMagazine/UI/BXPickerStrip.h"

#include <QPointer>
#include <functional>

// A title and a horizontal strip of square magazine tiles (cover with the title over it),
// followed by an add tile. It keeps its own copy of the owner's list (the add tile is no
// record of it), reports taps through two callbacks and marks one magazine when told.
class BXSelectMagazineview : public BXPickerStrip
{
    Q_OBJECT
public:
    explicit BXSelectMagazineview(const QRectF &frame, QWidget *parent = nullptr);

    void loadViewWithList(const QList<BXMagazineModelPtr> &list, const QString &title);
    // Marks the tile of the magazine with the same id and unmarks any other; a record without
    // an id marks nothing.
    void loadSelectedImg(const BXMagazineModelPtr &magazine);

    QList<BXMagazineModelPtr> array() const { return m_array; }
    void setOnClickMagazineCallBack(std::function<void(const BXMagazineModelPtr &)> fn) { m_onMagazine = std::move(fn); }
    void setOnClickAddNewMagazineCallBack(std::function<void()> fn) { m_onAdd = std::move(fn); }

    Q_INVOKABLE void onClickImageButton(QObject *sender);
    Q_INVOKABLE void onClickAddBackGroundImg();

    // The frame of tile i in the strip.
    QRectF tileFrame(int i) const;

    static constexpr int kButtonTagBase = 3000;

private:
    void loadView();
    QList<BXMagazineModelPtr> m_array;
    std::function<void(const BXMagazineModelPtr &)> m_onMagazine;
    std::function<void()> m_onAdd;
};
