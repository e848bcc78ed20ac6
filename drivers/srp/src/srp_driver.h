// One Pelo driver instance: the SRP models and options, the field list that
// the field operations fill while Tagdesk renders a label, and the command
// stream written from it when the label is printed.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "srp_config.h"
#include "tg_driver_contract.h"
#include "tg_driver_port.h"
#include "tg_driver_util.h"

namespace pelo {

// Where the command stream goes: the plug-in binds it to the output channel
// library, tests to memory.
using Port = tgdrv::Port;

class Driver;

// What the driver shows and reads on the window side; the plug-in binds it
// to its resources and dialogs.
class Screen {
public:
    virtual ~Screen() = default;
    // A text of the driver's resources by its number; false when it has none.
    virtual bool LoadText(int /*number*/, std::string* /*out*/) { return false; }
    // The DRIVERINFO dialog over the active window.
    virtual void ShowDriverInfo(const Driver& /*driver*/) {}
    virtual void StopMessage(const char* /*text*/, const char* /*caption*/) {}
};

enum class FieldKind { kText = 0, kBarcode = 1, kImage = 2, kLine = 3, kBox = 4 };

constexpr std::size_t kMaxFields = 800;
constexpr int kMaxVariables = 99;
constexpr int kMaxCounters = 10;
constexpr std::size_t kLongestRun = 27;  // the longest variable value

// One recorded field.
struct SrpFieldRecord {
    int number = 0;  // running number in the label, from 1
    FieldKind kind = FieldKind::kText;
    RECT rect{};     // dots
    int rotation = 0;
    bool counter = false;
    bool variable = false;
    DriverCounterRecord counterDescription{};
    int counterNumber = 0;   // from 1
    int variableNumber = 0;  // from 0
    std::string name;
    std::string dataText;
    std::string mask;
    std::string text;
    // Texts.
    bool reverse = false;
    int style = 0;
    int widthWord = 0;
    int heightWord = 0;
    int font = 0;
    int spacingWord = 0;
    // Barcodes.
    int type = 0;
    int ratio = 0;
    int module = 0;
    int height = 0;  // 0.1 mm
    bool humanReadable = false;
    tg::PtrWord extra = 0;
    std::string addOn;
    std::string linearData;  // the data as the linear barcode command sends it
    int fieldBarType = 0;
    tg::PtrWord checkDigit = 0;
    // Images.
    int imageNumber = 0;
    std::string imageName;
    // Boxes and lines.
    int lineWidth = 0;
};

// SrpRunOfMask: the characters of text under the first run of c in mask.
struct MaskRun {
    std::string chars;  // at most the last 27
    int first = -1;
    int last = -1;
    int length() const { return first < 0 ? 0 : last - first + 1; }
};
MaskRun RunOfMask(char c, const std::string& text, const std::string& mask);
std::string CounterExpression(const std::string& text, const std::string& mask, int counterNumber);
// Tagdesk's Code 128 internal string as B1 data.
std::string Code128ToSrp(const std::uint8_t* internal, std::size_t size);
// A digit at either end of Codabar data gets the start or stop "A".
std::string CodabarData(const std::string& data);
// SRP data goes between single quotes, and the language has no escape: a
// quote would end the string and a line end the command.
bool SrpQuotable(const std::string& data);

class Driver {
public:
    Driver(std::unique_ptr<Port> port, Screen& screen);

    // Contract operations. Geometry in dots unless noted.
    int StartPrintLabel(const char* port, const char* document, int copies, int length, int width, int codePage,
                        int speed, int density, int cutCount);
    int NextLabel();
    int EndPrintLabel(int trailer);
    int BitBlt(int x, int y, HBITMAP bitmap);
    int BarCode(const RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
                const char* data, tg::PtrWord extra);
    // The measuring context is not used: SRP fonts are measured from their tables.
    int Text(const RECT* rect, const char* text, int attribute, int style, int width, int height, int font,
             int rotation, int spacing, HDC measure = nullptr);
    int Rectangle(const RECT* rect, int lineWidth);
    int Line(const RECT* rect);
    int Circle() const { return 0; }
    int ActualToPrinter(RECT* out, const RECT* in) const;
    int PrinterToActual(RECT* out, const RECT* in) const;
    int GetPrintOrigin(int rotation, const RECT* rect, LONG* x, LONG* y) const;
    int GetBarCodeWidth(int type, int ratioCode, int moduleWord, const char* data) const;
    int GetBarCodeHeight(int height, int moduleWord, bool humanReadable) const;
    int FieldCharStep(int font, int width, int height, SIZE* out, const char* text, int spacing) const;
    HFONT FieldFont(int font, int width, int height, int style, int rotation) const;
    int PrintMaxWidth() const { return cfg_.maxWidth; }
    int PrintMaxHeight() const { return cfg_.maxLength; }
    int EnumFonts(char* name, int font) const;
    std::intptr_t Query(tg::PtrWord value, int code);

    const Config& config() const { return cfg_; }
    int language() const { return language_; }
    // A text in the driver's language; false when it does not load.
    bool LanguageText(int number, std::string* out) const;
    // The same, falling back to the English wording.
    std::string TextOf(int number) const;
    const std::vector<SrpFieldRecord>& fields() const { return fields_; }
    bool templateMode() const { return templateMode_; }

private:
    struct Recording {
        SrpFieldRecord* record = nullptr;  // null: nothing to record
        bool refused = false;              // the field list is full
    };
    // A counter mark on a symbol or an image makes it a variable. Outside
    // template mode only changing fields find their record, or every field
    // with findFixed.
    Recording BeginField(FieldKind kind, bool noCounter = false, bool findFixed = false);
    // Data that would end its quoted string or the command line cannot be
    // sent: the field records nothing, the job reports it. 0, the field
    // call's answer.
    int Refuse(Recording& r);
    void TakeAttributes(SrpFieldRecord& rec, bool counter, bool variable, int counterNumber, int variableNumber);

    // Stream: every line goes through SendLine; a short write stops all
    // later writes of the job.
    bool Put(const void* data, std::size_t length);
    bool Put(const std::string& bytes) { return Put(bytes.data(), bytes.size()); }
    bool SendLine(const std::string& text) { return Put(text + "\r\n"); }
    bool SendSetup(int speed, int density);
    int PrintLabel(int quantity);
    bool HoldsTemplateFields() const;
    void EmitFields(bool inTemplate);
    void EmitCounterDefinitions(bool inTemplate);
    void EmitRecord(const SrpFieldRecord& rec, bool inTemplate);
    void EmitText(const SrpFieldRecord& rec, bool inTemplate);
    void EmitLinear(const SrpFieldRecord& rec, int srpType, bool inTemplate);
    void EmitPdf417(const SrpFieldRecord& rec);
    void EmitQrCode(const SrpFieldRecord& rec);
    void EmitMaxiCode(const SrpFieldRecord& rec);
    void EmitBox(const SrpFieldRecord& rec);
    // ",..." after the attributes of a T or B1 line; a variable in a
    // template writes its definition line first.
    std::string DataPart(const SrpFieldRecord& rec, const std::string& fixedData, bool inTemplate);
    std::string VariableExpression(const SrpFieldRecord& rec);
    void SendValues();
    std::string LinearData(const SrpFieldRecord& rec) const;

    // Images.
    bool ImageRows(HBITMAP bitmap, tgdrv::MonoRows* mono);
    bool StoreImage(const SrpFieldRecord& rec, const std::vector<std::uint8_t>& bits, int stride, int width,
                    int rows, bool progress);
    bool LoadImage(int x, int y, const std::vector<std::uint8_t>& bits, int stride, int width, int rows,
                   bool progress);
    // Writes rows (ending at rowEnds) in tenths, reporting progress.
    bool PutRows(const std::vector<std::uint8_t>& bytes, const std::vector<std::size_t>& rowEnds, bool progress);
    void Progress(int code, int value) const;

    int Service(int code, tg::PtrWord arg) const { return service_ ? service_(code, arg) : 0; }
    void ReadLanguage();
    void ResetNumbering();
    void ReleaseChannel();

    std::unique_ptr<Port> port_;
    Screen& screen_;
    DriverServiceCallbackFn service_ = nullptr;

    std::string options_;
    std::string printerEntry_;
    std::string portName_;
    std::string labelName_;
    std::string extraFile_;
    Config cfg_;
    DWORD systemVersion_ = 0;
    int language_ = 0;

    // Set-up of the next job.
    int codePage_ = 0;
    int labelLength_ = 0;  // query 29, dots
    int labelWidth_ = 0;
    int jobRows_ = 0;
    int jobColumns_ = 0;
    int jobPitchX_ = 0;
    int jobPitchY_ = 0;
    int jobOffsetX_ = 0;
    int jobOffsetY_ = 0;
    int jobContinuous_ = 0;
    int jobCutAtEnd_ = 0;
    int mediaTracking_ = 0;
    int gapDots_ = 0;
    int mediaType_ = 0;
    int nextTemplateMode_ = 0;  // query 133
    int keepOpen_ = 0;
    HPALETTE palette_ = nullptr;
    std::string downloadFace_;
    int downloadFlags_ = 0;

    // The job.
    bool templateMode_ = false;
    int copies_ = 0;
    int cutCount_ = 0;
    int jobLength_ = 0;
    int jobWidth_ = 0;
    bool progressAllowed_ = false;
    bool downloadMark_ = false;
    int abort_ = 0;
    bool writeFailed_ = false;
    bool refused_ = false;  // a field's data could not be sent safely

    // The current field.
    bool counterMark_ = false;
    DriverCounterRecord counterDescription_{};
    bool variableMark_ = false;
    std::string dataText_;
    std::string mask_;
    std::string fieldName_;
    std::string addOn_;
    tg::PtrWord checkDigit_ = 0;
    bool haveFieldBlock_ = false;
    int fieldBarType_ = 0;

    // Running numbers of the label.
    int fieldNumber_ = 0;
    int imageNumber_ = 0;
    int variableCount_ = 0;
    int counterCount_ = 0;
    int emittedVariables_ = 0;

    std::vector<SrpFieldRecord> fields_;
};

}  // namespace pelo
