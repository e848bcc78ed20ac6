// One Kormin driver instance: configuration, job state and the operations
// of the driver contract, writing ZPL through an output port.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tg_driver_contract.h"
#include "zpl_config.h"

namespace kormin {

// Where the command stream goes. The plug-in binds it to the output channel
// library; tests bind it to memory.
class Port {
public:
    virtual ~Port() = default;
    virtual bool Open(const std::string& port, const std::string& document, bool overwrite) = 0;
    // false when fewer bytes went out (error, cancel or abort).
    virtual bool Write(const char* data, std::size_t length) = 0;
    virtual void Close() = 0;
    virtual void SetAbort() = 0;
    virtual bool IsOpen() const = 0;
    // A kept channel survives Close for the next job.
    virtual void SetKeepOpen(int) {}
    virtual void SetStatusCallback(DriverServiceCallbackFn) {}
    // Closes the open and the kept channel.
    virtual void Forget() { Close(); }
};

using PortFactory = std::function<std::unique_ptr<Port>()>;

struct FontEntry {
    bool downloaded = false;
    char letter = 0;
    std::string face;  // upper case
    std::string file;
    int style = 0;     // 1 bold, 2 italic, 4 underline
};

class Driver {
public:
    explicit Driver(PortFactory factory, std::string moduleBase = "LKORMIN", std::string moduleDir = "");

    // Contract operations (geometry in dots unless noted).
    int StartPrintLabel(const char* port, const char* document, int copies, int charset, int speed,
                        int density, int pauseCount);
    int NextLabel();
    int EndPrintLabel(int trailer);
    int BitBlt(int x, int y, HBITMAP bitmap);
    int BarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
                const char* data, tg::PtrWord extra);
    int Text(RECT* rect, const char* text, int attribute, int style, int width, int height, int font,
             int rotation, int spacing, HDC measure);
    int Rectangle(const RECT* rect, int thickness);
    int Line(const RECT* rect, int direction, int reverse);
    int Circle() { return 0; }
    int ActualToPrinter(RECT* out, const RECT* in) const;
    int PrinterToActual(RECT* out, const RECT* in) const;
    int GetPrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) const;
    int GetBarCodeWidth(int type, int ratioCode, int moduleWord, int length, const char* data) const;
    int GetBarCodeHeight(int height, int sizeWord, const RECT* rect) const;
    int FieldCharStep(HDC hdc, int font, int width, int height, int style, SIZE* out, const char* text,
                      int spacing) const;
    HFONT FieldFont(HDC hdc, int font, int width, int height, int style, int rotation, int spacing) const;
    int GetPrinterFontSize(SIZE* out, int font, int width, int height) const;
    int PrintMaxWidth() const { return model_.maxWidthDots; }
    int PrintMaxHeight() const { return model_.maxLengthDots; }
    int EnumFonts(char* name, int font) const;
    std::intptr_t Query(tg::PtrWord value, int code);

    const Config& config() const { return cfg_; }
    const ModelParams& model() const { return model_; }
    // Waits pump messages; tests may replace them.
    std::function<void(int ms)> wait;

private:
    // Stream helpers: every write goes through Put; a short write stops all
    // later writes until the next full set-up or close.
    bool Put(const std::string& bytes);
    bool Fmt(const std::string& text) { return Put(std::string(1, fmtPrefix_) + text); }
    bool Cmd(const std::string& text) { return Put(std::string(1, cmdPrefix_) + text); }
    bool BeginFormat();
    bool EndFormat();
    bool FieldEnd();
    bool FieldOrigin(int x, int y);
    bool WriteData(const std::string& data);
    bool Quantity(int copies, int pause, char callerOverride);
    bool RestorePrefixes();
    bool OpenChannel();
    void CloseChannel();
    void SendExtraFile();
    void Service(int code, tg::PtrWord arg) const;
    void ScanPrefixes(const std::string& text);
    bool InPass1() const { return jobOpen_ && pass_ < 2; }
    std::string PrepareText(const char* text);
    std::string EncodeCode128(const std::string& data, bool ean128) const;
    int NativePdf417(const RECT* rect, int ratio, int module, int height, int rotation, const std::string& data,
                     tg::PtrWord extra);
    bool DownloadBitmap(const std::vector<std::uint8_t>& rows, int widthPixels, int height, int stride);
    bool WriteGraphicRows(const std::vector<std::uint8_t>& rows, int rowBytes, int height, int stride);
    bool UseCompression() const;
    int DownloadFontQuery(const char* value);
    void ReadFontList();
    bool DownloadFontFile(FontEntry& entry);
    char Orientation(int rotation) const;
    bool IsOldModel() const { return cfg_.oldModel; }
    bool IsCpl() const { return cfg_.model == kModelCpl; }
    bool IsHerma() const { return cfg_.model == kModelHerma; }
    bool ContinuousStock() const { return haveJob_ && job_[20] != 0; }
    void Derive() { model_ = DerivePrinterParameters(cfg_, ContinuousStock()); }

    std::intptr_t NextPassQuery();

    PortFactory factory_;
    std::unique_ptr<Port> port_;
    std::string portName_;
    std::string document_;
    std::string moduleBase_;
    std::string moduleDir_;
    DriverServiceCallbackFn service_ = nullptr;

    std::string options_;
    Config cfg_;
    ModelParams model_;

    // Job state.
    bool jobOpen_ = false;
    int pass_ = 0;
    bool fieldPrinted_ = false;
    int bitmapsJob_ = 0;
    int bitmapsLabel_ = 0;
    bool fullSetup_ = false;
    int fullSetupValue_ = 0;
    bool writeFailed_ = false;
    bool formatOpen_ = false;
    int copies_ = 1;
    int pause_ = 0;
    int charset_ = 0;
    bool remotePort_ = false;
    char fmtPrefix_ = '^';
    char cmdPrefix_ = '~';
    char newFmt_ = 0;
    char newCmd_ = 0;
    std::string taken_;
    DriverCounterRecord counter_{};
    bool counterMark_ = false;
    bool serialPrinted_ = false;
    int replicates_ = 0;
    bool variableMark_ = false;
    bool checkDigit_ = false;
    int mediaType_ = 0;
    int printMode_ = 0;
    int tracking_ = 0;
    bool inverted_ = false;
    int labelLength_ = 0;
    int labelWidth_ = 0;
    int pageSize_ = 0;
    std::uint8_t job_[92] = {};
    bool haveJob_ = false;
    const std::uint8_t* fieldBlock_ = nullptr;
    std::string extraFile_;
    std::uint8_t extraFileByte_ = 0;
    std::string printerEntry_;
    HPALETTE palette_ = nullptr;
    int keepOpen_ = 0;

    // Font downloads.
    std::string faceName_;
    int faceFlags_ = 0;
    int faceStyle_ = 0;
    bool fontListRead_ = false;
    std::vector<FontEntry> fonts_;
    int downloadedFonts_ = 0;
    int lastFontEntry_ = -1;
};

// ZPL hexadecimal row compression.
std::string CompressHexRow(const std::string& hex);

}  // namespace kormin
