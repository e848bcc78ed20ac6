// Tagdesk's print seam of the model, the shell and the dialogs: the bound
// driver's answers, and the picture files of bitmap fields read by the
// view's picture readers.
#pragma once
#include "tg_pasted_picture.h"
#include "tg_print_driver.h"

namespace tagdesk {

class TagdeskPrintServices : public tgprint::BoundDriverServices {
public:
    // The set-up sheet's hand-over of the current printer slot.
    tg::PtrWord ApplyPrinterEntry() override;
    // The file read into a bitmap field appended for the moment, turned to
    // the rotation; its bitmap (and palette, which moves to field index) is
    // taken out of it and the appended field deleted. Null when the file
    // gives no bitmap.
    HBITMAP LoadFieldPicture(const char* path, int rotation, int index) override;

private:
    tgview::FieldPictureSink sink_;
};

}  // namespace tagdesk
