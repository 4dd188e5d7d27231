#pragma once
#include "Platform/UI/UIViewController.h"

#include <QImage>
#include <QVariantMap>
#include <functional>

class UIImagePickerController;

class UIImagePickerControllerDelegate
{
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    // info: kOriginalImage (QImage, upright) and, with editing allowed, kEditedImage.
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController *picker,
                                                                    const QVariantMap &info) = 0;
    virtual void imagePickerControllerDidCancel(UIImagePickerController *picker) = 0;
};

// The image picker, desktop edition: once presented it asks for an image file
// (a file dialog; tests install a chooser), reads it upright (EXIF orientation
// applied) and, with editing allowed, hands over the centred square crop as the
// edited image, which is what the phone's editor gives when the user does not move it.
// There is no camera on the desktop.
class UIImagePickerController : public UIViewController
{
    Q_OBJECT
public:
    enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };
    static constexpr const char *kOriginalImage = "UIImagePickerControllerOriginalImage";
    static constexpr const char *kEditedImage = "UIImagePickerControllerEditedImage";

    explicit UIImagePickerController(QObject *parent = nullptr);
    static bool isSourceTypeAvailable(SourceType type);

    SourceType sourceType() const { return m_source; }
    void setSourceType(SourceType t) { m_source = t; }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool on) { m_allowsEditing = on; }
    UIImagePickerControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(UIImagePickerControllerDelegate *d) { m_delegate = d; }

    // Reads an image file upright; a null image when it is no readable image.
    static QImage readImageFile(const QString &path);
    // The centred square crop.
    static QImage squareCrop(const QImage &image);

    // Tests: answers the path instead of the file dialog (an empty path cancels).
    using Chooser = std::function<QString()>;
    static void setChooserForTests(Chooser chooser);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void choose();
    SourceType m_source = SourceType::PhotoLibrary;
    bool m_allowsEditing = false;
    bool m_asked = false;
    UIImagePickerControllerDelegate *m_delegate = nullptr;
};
