// One Kormin driver instance: configuration, job state and the operations
// of the driver contract, writing ZPL through its command stream.
#pragma once
#include <windows.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tg_driver_contract.h"
#include "zpl_clock.h"
#include "zpl_config.h"
#include "zpl_stream.h"

namespace kormin {

// RFID transponder types, in the order of the host's list.
struct RfidType {
    const char* name;
    int tagType;
    int blockSize;
    int firstBlock;
    int lastBlock;
};
extern const RfidType kRfidTypes[];
extern const int kRfidTypeCount;

// The read test's settings: ZEBRA.INI [ReadTest] beside the driver.
struct ReadTestSettings {
    int readTagId = 0;
    int fromBlock = 1;
    int noBlocks = 1;
    int xPos = 100;
    int yPos = 100;
    int fontSize = 20;
    int noLabels = 1;
    void Load(const std::string& iniPath);
    void Save(const std::string& iniPath) const;
};

struct FontEntry {
    bool downloaded = false;
    char letter = 0;
    std::string face;  // upper case
    std::string file;
    int style = 0;     // 1 bold, 2 italic, 4 underline
};

// What a job holds from StartPrintLabel to EndPrintLabel, and the settings
// the host hands over for it.
// The bytes a piece of field data holds.
using ByteSet = std::bitset<256>;

// A field's data as pass 1 made it, for pass 2 to take again: the host's
// text, what the clock and the date codes made of it, what a barcode writes
// (its symbol data, PDF417's body; a text writes its text) and the bytes
// the field writes.
struct PreparedField {
    int kind = 0;  // kPreparedText, or the barcode type
    std::string raw;
    std::string text;
    bool clock = false;
    std::string data;
    ByteSet bytes;
};
constexpr int kPreparedText = -1;

struct JobState {
    bool open = false;
    int pass = 0;                  // 0, then 1 (scan) and 2 (write) per label
    bool fieldPrinted = false;
    int bitmapsJob = 0;
    int bitmapsLabel = 0;
    bool fullSetup = false;
    int fullSetupValue = 0;        // code 133, taken by code 37
    int copies = 1;
    int pause = 0;
    int charset = 0;
    bool remotePort = false;       // no waits and no progress reports
    std::string portName;
    std::string document;
    bool refused = false;          // a field's data could not be sent safely

    // Prefixes: the configured ones, the characters the label's data uses
    // (pass 1) and the replacements chosen for the label.
    ByteSet labelBytes;
    Prefixes labelPrefixes;        // in use for the label's fields
    bool prefixesChosen = false;
    // The label's fields in the order pass 1 saw them, and the next one
    // pass 2 looks for.
    std::vector<PreparedField> prepared;  // the first preparedCount are this label's
    std::size_t preparedCount = 0;
    std::size_t preparedNext = 0;
    PreparedField unprepared;      // a field pass 1 did not see

    DriverCounterRecord counter{};
    bool counterMark = false;
    bool serialPrinted = false;
    int replicates = 0;
    bool variableMark = false;
    bool checkDigit = false;

    int mediaType = 0;
    int printMode = 0;
    int tracking = 0;
    bool inverted = false;
    int labelLength = 0;
    int labelWidth = 0;
    int pageSize = 0;
    PrintJobParams params{};
    bool haveParams = false;
    std::string extraFile;
    std::uint8_t extraFileByte = 0;

    ClockLabelState clock;
};

// What the driver asks of the desktop: waits that keep windows painting,
// and message boxes.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual void Wait(int ms);
    virtual int Message(HWND owner, const char* text, const char* caption, UINT type);
    // The real one: pumped waits, MessageBoxA.
    static Desktop& System();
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
    const std::string& copyName() const { return out_.copyName(); }
    // The dialogs' templates and strings live in this module.
    void SetResourceModule(HINSTANCE module) { resources_ = module; }
    std::string ReadTestIniPath() const { return moduleDir_ + "ZEBRA.INI"; }
    // The read test's command on a port; false when it cannot be opened.
    bool SendReadTest(const ReadTestSettings& settings, int transponder, const std::string& port);
    // Button 206 of the information dialog.
    void SetPrinterClock(HWND owner);
    // Waits and message boxes go to the desktop; tests put theirs in place.
    void SetDesktop(Desktop* desktop) { desktop_ = desktop ? desktop : &Desktop::System(); }
    Desktop& desktop() const { return *desktop_; }

private:
    Desktop* desktop_ = &Desktop::System();
    // ---- Job stream (zpl_job.cpp).
    bool OpenChannel();
    void CloseChannel();
    void Wait(int ms);
    void SendExtraFile();
    bool Quantity(int copies, int pause, char callerOverride);
    bool RestorePrefixes();
    std::intptr_t NextPassQuery();
    bool InPass1() const { return job_.open && job_.pass < 2; }
    void ChooseLabelPrefixes();

    // ---- Field commands (zpl_fields.cpp).
    bool FieldOrigin(int x, int y);
    bool WriteData(const std::string& data);
    // Data bound for the printer: noted in pass 1, checked in pass 2.
    bool FieldDataSafe(const std::string& data);
    bool FieldDataSafe(const ByteSet& bytes);
    // A field's data made once a label: in pass 1 made and kept, in pass 2
    // the kept one (made again only for a field pass 1 did not see).
    // raw holds length bytes.
    const PreparedField& PrepareField(int kind, const char* raw, std::size_t length);
    void ForgetPreparedFields();
    // The text in the job's character set, with its date codes as the clock
    // or the host writes them, into t.
    void PrepareText(const std::string& text, std::string& t, bool* clockFields);
    void EncodeCode128(const std::string& data, bool ean128, std::string& out) const;
    void BarcodeData(int type, const std::string& data, std::string& out) const;
    int NativePdf417(const RECT* rect, int ratio, int module, int height, int rotation, const PreparedField& field,
                     tg::PtrWord extra);
    void EndField() { job_.counterMark = job_.variableMark = false; }
    char Orientation(int rotation) const;
    bool ClockIndicators();
    static std::string Pdf417Body(const std::string& data);

    // ---- Clock fields (zpl_clock.cpp).
    // The text with its date codes as the clock prints them, or false when
    // the host must expand them.
    bool ClockText(const std::string& text, std::string* out);
    int ClockFieldTest(const char* text) const;

    // ---- Graphics and fonts (zpl_graphics.cpp).
    bool DownloadBitmap(const std::vector<std::uint8_t>& rows, int widthPixels, int height, int stride);
    bool WriteGraphicRows(const std::vector<std::uint8_t>& rows, int rowBytes, int height, int stride,
                          bool progress);
    int DownloadFontQuery(const char* value);
    void ReadFontList();
    bool DownloadFontFile(FontEntry& entry);
    int DownloadTrueTypeFile();

    // ---- RFID, calibration, clock set, dialogs (zpl_service.cpp).
    int RfidWrite(const RfidDriverRecord* record);
    int Calibrate(const DriverPrinterRequest* request);
    int RfidReadTest(const RfidDriverRecord* record);
    int ShowDriverInfo();
    friend INT_PTR DriverInfoProcBody(HWND, UINT, WPARAM, LPARAM);
    friend INT_PTR ReadTestProcBody(HWND, UINT, WPARAM, LPARAM);

    // ---- Query answers (zpl_queries.cpp).
    std::intptr_t StatefulAnswer(tg::PtrWord value, int code, bool* known);

    void Service(int code, tg::PtrWord arg) const {
        if (service_) service_(code, arg);
    }
    void Derive() { model_ = DerivePrinterParameters(cfg_, job_.haveParams && job_.params.continuous != 0); }

    StreamWriter out_;
    std::string moduleBase_;
    std::string moduleDir_;
    DriverServiceCallbackFn service_ = nullptr;

    std::string options_;
    Config cfg_;
    ModelParams model_;
    JobState job_;
    const std::uint8_t* fieldBlock_ = nullptr;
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
    std::set<std::string> trueTypeSent_;  // CPL: faces whose files went out

    // RFID read test.
    HWND rfidTestButton_ = nullptr;
    RfidDriverRecord readTest_{};
    HINSTANCE resources_ = nullptr;
};

// ZPL hexadecimal row compression.
std::string CompressHexRow(const std::string& hex);

}  // namespace kormin
