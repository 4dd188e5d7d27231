#pragma once

class BXCustomViewController;
class UIImagePickerControllerDelegate;

// A picture for a screen's form: the picker over the screen, from the camera (when there is
// one) or the photo library, with editing; what is picked goes to `delegate`.
namespace BXPictureSource {
void take(BXCustomViewController *screen, UIImagePickerControllerDelegate *delegate, bool camera);
}
