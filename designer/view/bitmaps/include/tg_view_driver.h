// What the bitmap renderers and painters ask of the bound printer driver:
// queries, the conversion of label units into printer dots, the field last
// announced with DQ_SET_FIELD, and the drawing colour picked from the
// driver's colour table. Tagdesk installs the bound driver; NoViewDriver
// answers with no driver bound.
#pragma once
#include <windows.h>

#include <cstdint>

#include "tg_common.h"

namespace tg {

class ViewDriver {
public:
    virtual ~ViewDriver() = default;
    virtual int Query(PtrWord value, int code) = 0;
    virtual std::uint32_t Capabilities() = 0;
    // Label units into printer dots.
    virtual int ActualToPrinter(RECT* out, const RECT* in) = 0;
    virtual int PrinterToActual(RECT* out, const RECT* in) = 0;
    // Hands a field's kind data to the driver (DQ_SET_FIELD); the barcode
    // services read the announced field's settings from then on.
    virtual void AnnounceField(const std::uint8_t* kindData) = 0;
    // The kind data last announced, null before any.
    virtual const std::uint8_t* AnnouncedField() = 0;
    // The barcode type as the bound driver draws it.
    virtual int DrawingType(int type);
    // The print side of a two-sided label's field goes to the driver.
    virtual void SendFieldPrintSide(int index) = 0;
    // The shell's extension hook. Nothing in the system installs one, so
    // every call answers 0 and the caller takes its normal path.
    virtual int OptionalHook(int /*event*/, int /*a*/, int /*b*/) { return 0; }

    int QueryInt(int value, int code) { return Query(static_cast<PtrWord>(static_cast<std::intptr_t>(value)), code); }
    template <class T>
    int QueryPtr(T* value, int code) {
        return Query(reinterpret_cast<PtrWord>(value), code);
    }
};

// Null: none installed (a call then ends the program); none is owned.
void SetViewDriver(ViewDriver* driver);
ViewDriver& ViewDriverServices();

// ---- The current drawing colour, an index into the driver's colour table.
void SetCurrentColorIndex(int index);
int CurrentColorIndex();
COLORREF GetColorRgb(int index);
COLORREF GetCurrentColorRgb();
// Index of the first white entry of the driver's table; 0 when none.
int FindWhiteColorIndex();
// Set while a text is drawn into a bitmap for the printer.
void SetTextBitmapSwitch(bool on);
bool TextBitmapSwitch();

// DQ_RECT_TO_DEVICE: the Windows printer driver converts the rectangle in
// place from label units to device units; the other drivers leave it.
void RectToDevice(RECT* rect);
// A rectangle in label units in printer dots: ActualToPrinter, then
// RectToDevice.
RECT LabelRectToDots(const RECT& labelRect);

}  // namespace tg
