// The graphic field dialog DIALOG_GRAPHIC, through which the operator makes
// a picture field from a file, the clipboard or a scanner, or edits one, and
// the dither dialog DITHER it opens for a colour picture on a printer
// without colour bitmaps.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_field_dialog_port.h"

namespace tgview {

// DIALOG_GRAPHIC for a new picture (index -1) or the picture or bitmap field
// at index: 1 when a field was made or changed, 0 when cancelled.
INT_PTR RunGraphicDialog(HWND owner, int index);
INT_PTR CALLBACK GraphicDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// DITHER over the pending picture, from the current dither settings: 1 on
// OK (the current settings then hold the choice), 0 on Cancel.
INT_PTR RunDitherDialog(HWND owner);
INT_PTR CALLBACK DitherDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// The dialog's flags byte from its controls: positive brightness, check
// box, the checked matrix.
std::uint8_t DitherFlagsFrom(int brightness, bool checkBox, std::uint8_t matrixFlag);
// The scroll position after a scroll code (0 .. 510, brightness + 255).
int DitherScrollPosition(int position, int code, int thumb);

// The open-file filter of the picture types: language text 2003 with the
// JPEG and GIF pair while Imagrel is loaded.
std::string PictureFileFilter();

// Field > Picture and Edit field on a picture or bitmap field; other kinds
// go on to the dialogs given.
class PictureFieldDialogs : public tg::FieldDialogPort {
public:
    explicit PictureFieldDialogs(tg::FieldDialogPort* others = nullptr) : others_(others) {}
    bool NewField(HWND main, int command) override;
    bool EditField(HWND main, int index) override;

private:
    tg::FieldDialogPort* others_;
};

}  // namespace tgview
