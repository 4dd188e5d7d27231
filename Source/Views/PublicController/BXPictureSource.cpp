/*
 * Presents an editable image picker over the screen, taking from the camera or the photo library,
 * and sends what is picked to the delegate.
 */
#include "Source/Views/PublicController/BXPictureSource.h"

#include "Platform/UI/Input/UIImagePickerController.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

void BXPictureSource::take(BXCustomViewController *screen, UIImagePickerControllerDelegate *delegate, bool camera)
{
    using Source = UIImagePickerController::SourceType;
    // When the camera is asked for but there is none, nothing opens at all; it does not fall back
    // to the library.
    if (camera && !UIImagePickerController::isSourceTypeAvailable(Source::Camera))
        return;
    auto *picker = new UIImagePickerController();
    picker->setAllowsEditing(true);
    picker->setSourceType(camera ? Source::Camera : Source::PhotoLibrary);
    picker->setDelegate(delegate);
    screen->BXpresentViewController(picker);
}
