/*
 * Once the picker first appears, it asks for an image path on a later main-queue turn, from the
 * test chooser when one is set or else from a file dialog opened in the pictures folder. It then
 * reads the file upright and reports to the delegate. An empty path or an unreadable file ends as
 * a cancel. Otherwise the info map holds the original and, with editing allowed, the centred
 * square crop. The chooser is one function shared by every picker in the process.
 */
#include "Platform/UI/Input/UIImagePickerController.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/Scheduler.h"

#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>

namespace {
UIImagePickerController::Chooser &testChooser()
{
    // Empty until a test sets it, and an empty function sends choose() to the real dialog.
    static UIImagePickerController::Chooser c;
    return c;
}
}

UIImagePickerController::UIImagePickerController(QObject *parent)
    : UIViewController(parent)
{
}

bool UIImagePickerController::isSourceTypeAvailable(SourceType type)
{
    // Every source but the camera is offered.
    return type != SourceType::Camera;
}

void UIImagePickerController::setChooserForTests(Chooser chooser)
{
    testChooser() = std::move(chooser);
}

QImage UIImagePickerController::readImageFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Guard against absurd dimensions before decoding.
    const QSize size = reader.size();
    // size() reads only the header, so huge images are turned away before decoding. The product is
    // taken in 64 bits: 20000 x 20000 is 400 million pixels and gives a null image. When the size
    // cannot be read, read() still decides.
    if (size.isValid() && qint64(size.width()) * size.height() > 100ll * 1000 * 1000)
        return {};
    return reader.read();
}

QImage UIImagePickerController::squareCrop(const QImage &image)
{
    if (image.isNull())
        return image;
    const int side = qMin(image.width(), image.height());
    // For a 400 x 300 image, side is 300 and the copy starts at (50, 0).
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

void UIImagePickerController::viewDidLoad()
{
    view()->setBackgroundColor(Qt::black);
}

void UIImagePickerController::viewDidAppear(bool)
{
    // Only the first appearance asks, so a view that reappears never opens a second dialog.
    if (m_asked)
        return;
    m_asked = true;
    // Deferred so that viewDidAppear returns before the modal dialog blocks.
    MainQueue::async(this, [this]() { choose(); });
}

void UIImagePickerController::choose()
{
    QString path;
    if (testChooser()) {
        path = testChooser()();
    } else {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        path = QFileDialog::getOpenFileName(view(), QString(), pictures,
                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    }
    // With no delegate, the path is chosen but nothing is read or reported.
    if (!m_delegate)
        return;
    if (path.isEmpty()) {
        m_delegate->imagePickerControllerDidCancel(this);
        return;
    }
    const QImage original = readImageFile(path);
    if (original.isNull()) {
        BXLog(QStringLiteral("image picker: not a readable image: %1").arg(path));
        m_delegate->imagePickerControllerDidCancel(this);
        return;
    }
    QVariantMap info;
    info.insert(QString::fromLatin1(kOriginalImage), QVariant::fromValue(original));
    if (m_allowsEditing)
        info.insert(QString::fromLatin1(kEditedImage), QVariant::fromValue(squareCrop(original)));
    m_delegate->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
}
