// One Gdiva driver instance: a label job printed on a Windows printer's
// device context. Geometry arrives in label units (0.1 mm) and becomes
// device pixels through the context's pixels per 10 mm; barcodes are drawn
// by the host through the service callback.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gdi_printer.h"
#include "gdi_rules.h"
#include "tg_driver_contract.h"

namespace gdiva {

// The module whose resources hold the "DRIVERINFO" dialog.
void SetResourceModule(HINSTANCE module);

// Field block offsets (record offset - 8).
constexpr int kBlockBarcodeType = 181 - 8;

// Menu items the driver enables.
constexpr UINT kTextMenuItems[] = {307, 308, 116, 117};
constexpr UINT kFirstBarcodeWidthItem = 304;
constexpr UINT kLastBarcodeWidthItem = 340;
constexpr UINT kFontStyleMenuItem = 96;

// Dialog "DRIVERINFO".
constexpr int kInfoDeviceText = 1000;
constexpr int kInfoBinList = 1001;

struct DeviceFont {
    LOGFONTA logFont{};
    TEXTMETRICA metrics{};
    DWORD type = 0;
    bool Scalable() const { return (metrics.tmPitchAndFamily & TMPF_VECTOR) || (type & RASTER_FONTTYPE); }
};

// Pictures composed into one label-sized bitmap, printed at the label's end.
struct LabelBitmap {
    static constexpr std::uint32_t kSignature = 0x55AA55AA;
    std::uint32_t signature = 0;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    void* bits = nullptr;
    int width = 0, height = 0;
    RECT used{};   // region drawn so far
    int uses = 0;
};

class Driver {
public:
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Job.
    int StartPrintLabel(const char* port, int copies);
    int NextLabel();
    int EndPrintLabel(int trailer);

    // Drawing (label units).
    int BitBlt(tg::PtrWord position, HBITMAP bitmap);
    int BarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
                const char* data, tg::PtrWord extra);
    int Text(RECT* rect, const char* text, int attribute, int style, int width, int height, int font, int rotation,
             int spacing, HDC measure);
    int Rectangle(const RECT* rect, int thickness);
    int Line(const RECT* rect, int direction, int reverse);
    int Circle(const RECT* rect, int lineWidth, int fill, int lineColor, int fillColor);

    // Geometry and fonts.
    int ActualToPrinter(RECT* out, const RECT* in) const;
    int PrinterToActual(RECT* out, const RECT* in) const;
    int GetPrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) const;
    int GetBarCodeWidth(int type, int ratioCode, int moduleWord, int length, const char* data) const;
    int GetBarCodeHeight(int height, int sizeWord, const RECT* rect) const;
    int FieldCharStep(HDC hdc, int font, int width, int height, int style, SIZE* out, const char* text, int spacing);
    HFONT FieldFont(HDC hdc, int font, int width, int height, int style, int rotation, int spacing);
    int GetPrinterFontSize(SIZE* out, int font, int width, int height) const;
    int PrintMaxWidth();
    int PrintMaxHeight();
    int EnumFonts(char* name, int font);

    std::intptr_t Query(tg::PtrWord value, int code);

    // What tests look at.
    const Options& options() const { return opts_; }
    HDC context() const { return dc_; }
    const std::string& deviceName() const { return device_; }
    const std::string& portName() const { return port_; }
    const DeviceMode& deviceMode() const { return mode_; }
    const std::vector<PaperBin>& paperBins() const { return bins_; }
    const std::vector<DeviceFont>& deviceFonts() const { return fonts_; }
    const ColorTable& colorTable() const { return colors_; }
    int copiesApplied() const { return appliedCopies_; }
    bool jobOpen() const { return jobOpen_; }

private:
    friend class BusyScope;
    // Raised around every operation that uses the device context; an abort
    // that arrives meanwhile is carried out when the last one ends.
    class BusyScope {
    public:
        explicit BusyScope(Driver& d) : d_(d) { ++d_.busy_; }
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        Driver& d_;
    };

    // Device context.
    bool MakeContext(int copies, bool takeDefault, bool applySize);
    void Adopt(PrinterContext&& c, int copies, bool applySize);
    // A context for the configured printer when none exists; mayAsk false
    // never shows the print dialog.
    bool EnsureContext(bool mayAsk);
    void DeleteContext();
    void BuildColors();
    bool Drawable() const { return dc_ && docOpen_; }
    bool ApplyCopiesAndSize(int copies);
    bool ApplyCopies(int copies);
    bool Reset();
    void ReadDeviceSizes();
    void ReadPrinterFonts();
    int MaxCopies();
    int PrintSetup(tg::PtrWord value);
    // The default printer's printable width or length (HORZSIZE, VERTSIZE) in label units.
    int DefaultPrinterSize(int which);
    int Abort();
    int EndJob(int trailer);
    void PrintTrailer(int count);
    bool StartDocument();
    void SetUpPage();

    // Drawing.
    int Px(int v) const { return LabelToPixels(v, perX_); }
    int Py(int v) const { return LabelToPixels(v, perY_); }
    RECT ToPixels(const RECT& r) const;
    COLORREF CurrentColor() const;
    COLORREF InkColor() const;  // the current colour, or the window-text colour
    HFONT MakeFont(int font, int width, int height, int style, int rotation, int spacing, bool printing) const;
    bool FontListed(int font) const;
    bool DrawPicture(HDC target, int x, int y, HBITMAP bitmap, bool useKey, COLORREF key);
    void CreateLabelBitmap();
    void PrintLabelBitmap();
    void FreeLabelBitmap();
    void ShowInfoDialog();

    DriverServiceCallbackFn service_ = nullptr;

    // Configuration.
    std::string optionText_;
    std::string appliedOptions_;
    bool optionsApplied_ = false;
    Options opts_;
    ColorTable colors_;
    int colorIndex_ = 0;
    HPALETTE palette_ = nullptr;
    tg::PtrWord tableSelector_ = 0;
    const std::uint8_t* fieldBlock_ = nullptr;
    std::int32_t colorKey_ = -1;
    PrinterEntry entry_;
    int labelLength_ = 0, labelWidth_ = 0;  // label units

    // Printer and context.
    HDC dc_ = nullptr;
    std::string driverName_, device_, port_;
    DeviceMode mode_;
    std::vector<PaperBin> bins_;
    int printerCopies_ = 0;
    int appliedCopies_ = 1;
    int printableWidth_ = 0, printableLength_ = 0;  // label units
    int dpiX_ = 0, dpiY_ = 0, perX_ = 0, perY_ = 0;
    int textCaps_ = 0;
    std::vector<DeviceFont> fonts_;
    bool newContext_ = false;
    bool setupDefault_ = false;  // code 119 asked for the default printer

    // Job.
    bool jobOpen_ = false;
    bool docOpen_ = false;
    std::string jobPort_;
    int requestedCopies_ = 1;
    int dialogCopies_ = 0;  // a shown dialog's choice, kept while the host asks the same count
    unsigned documents_ = 0;
    RECT band_{};
    LabelBitmap labelBitmap_;
    int busy_ = 0;
    bool abortPending_ = false;
};

}  // namespace gdiva
