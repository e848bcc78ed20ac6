// A print host whose barcode services are the real barcode library, written
// from what Tagdesk's barcode rendering does with a draw request: the type
// mapped onto the library's symbology and drawing export, the flags that
// symbology takes, quiet zones from the announced field.
#pragma once
#include "tg_print_driver.h"
#include "tg_print_no_host.h"

namespace gdivatest {

class StrikodHost : public tgprint::NoProgramHost {
public:
    int DrawLinearBarcode(BarcodeDrawRequest* request) override;
    int ServiceBarcodeLength(const BarcodeLengthRequest* request) override;
    int BarcodeLibraryIndex(int type) override;
    int QuietZoneWord(int barType) override;

    int draws = 0;  // requests that reached the library
};

}  // namespace gdivatest
