// Vostel, the EPL driver: the whole driver state and the operations of the
// driver contract, building the EPL stream and writing it through a port.
// Ports, dialogs and the string table are seams: the plug-in binds them to
// the output channel and its resources, tests to memory and fakes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "epl_codes.h"
#include "epl_data.h"
#include "epl_options.h"
#include "tg_driver_contract.h"
#include "tg_driver_port.h"
#include "tg_driver_util.h"

namespace vostel {

// Where the stream goes: a serial port object or an output channel (the
// plug-in's ports), or memory in tests.
using Port = tgdrv::Port;

class PortFactory {
public:
    virtual ~PortFactory() = default;
    virtual std::unique_ptr<Port> NewPort() = 0;
};

class Driver;

// What the SERVICE dialog works on.
class ServiceSession {
public:
    ServiceSession(Driver& driver, std::string port) : driver_(driver), port_(std::move(port)) {}
    const std::string& port() const { return port_; }
    int positionTenths() const;
    int dotsPer10mm() const;
    // Keeps the position and sends the print position command; true when sent.
    bool SetPosition(int tenths);
    bool Calibrate();

private:
    Driver& driver_;
    std::string port_;
};

// The driver's dialogs, message boxes and string table.
class Ui {
public:
    virtual ~Ui() = default;
    virtual std::string Text(int id) = 0;
    // SELECTPORT: chosen holds the last chosen port on entry; false when the
    // operator cancelled.
    virtual bool SelectPort(HWND parent, const std::vector<std::string>& ports, std::string* chosen) = 0;
    virtual void RunService(HWND parent, ServiceSession& session) = 0;
    virtual void DriverInfo(HWND parent) = 0;
    virtual void ShowError(const char* text, const char* caption) = 0;
};

// String table entries the core uses.
enum StringId : int {
    kStrBlank = 1000,
    kStrThermTransfer = 1001,
    kStrDirectThermal = 1002,
    kStrNormal = 1003,
    kStrPeelOff = 1004,
    kStrGap = 1005,
    kStrBlackMark = 1006,
    kStrSettingPosition = 1007,
    kStrStop = 1008,
    kStrCalibrate = 1009,
    kStrCompleted = 1010,
    kStrOk = 1011,
    kStrCouldNotOpen = 1012,
    kStrVerifyFirst = 1030,
};

// A variable bitmap waiting for the print command ("GW").
struct BitmapEntry {
    int x = 0, y = 0, bytesPerRow = 0, rows = 0;
    std::vector<std::uint8_t> bits;  // top row first, 1 = white
};

// The commands of the service menu.
std::string ServicePositionCommand(int tenths, int dotsPer10mm);
extern const char kCalibrateCommand[];
// A SERVICE position: optional blanks, "-" (blanks may follow), digits, at
// most one decimal, trailing blanks; -3.0 to 3.0 mm. Held in 0.1 mm.
bool ParseServicePosition(const std::string& text, int* tenths);
std::string FormatServicePosition(int tenths);  // "1.5", "-1.5"

class Driver {
public:
    Driver(PortFactory& ports, Ui& ui, std::string moduleName = "LVOSTEL");

    // Contract operations; geometry in dots unless noted.
    int StartPrintLabel(const char* port, const char* label, int copies, int codePage, int speed, int density,
                        int cutCount);
    int NextLabel();
    int EndPrintLabel(int quantity);
    int BitBlt(int x, int y, HBITMAP bitmap);
    int BarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
                const char* data, tg::PtrWord extra);
    int Text(RECT* rect, const char* text, int attribute, int style, int width, int height, int font,
             int rotation, int spacing, HDC measure);
    int Rectangle(const RECT* rect, int lineWidth);
    int Line(const RECT* rect);
    int Circle() const { return 0; }
    int ActualToPrinter(RECT* out, const RECT* in) const;
    int PrinterToActual(RECT* out, const RECT* in) const;
    int GetPrintOrigin(int rotation, const RECT* rect, LONG* x, LONG* y) const;
    int GetBarCodeWidth(int type, int ratioCode, int moduleWord, const char* data) const;
    int GetBarCodeHeight(int height, int moduleWord, bool humanReadable) const;
    int FieldCharStep(int font, int width, int height, SIZE* out, const char* text) const;
    HFONT FieldFont(int font, int width, int height, int style, int rotation) const;
    int EnumFonts(char* name, int font) const;
    int PrintMaxWidth() const { return opt_.maxWidthDots; }
    int PrintMaxHeight() const { return opt_.maxLengthDots; }
    int Query(tg::PtrWord value, int code);

    const Options& options() const { return opt_; }
    int UnitsToDots(int tenths) const { return LabelToDots(tenths, opt_.dotsPer10mm); }
    int DotsToUnits(int dots) const { return DotsToLabel(dots, opt_.dotsPer10mm); }

    // The service menu (also reached by the SERVICE dialog).
    int ServiceCommand(HWND parent);
    bool SendServiceCommand(const std::string& port, const std::string& bytes);
    int servicePosition() const { return servicePosition_; }
    void setServicePosition(int tenths) { servicePosition_ = tenths; }
    Ui& ui() { return ui_; }

private:
    friend class ServiceSession;

    // Output: every byte goes through Write; a short write marks the job
    // failed and every later write of it is refused.
    bool Write(const std::string& bytes);
    bool SendLine(const std::string& text) { return Write(text + "\r\n"); }
    bool OpenPort(const std::string& name, const std::string& document);
    void ClosePort();
    void Service(int code, tg::PtrWord arg) const;

    // The job, in send order.
    bool JobSetup();
    bool StoreForm();
    bool RecallForm();
    bool FormLengthLine();
    int PrintLabel(int count);
    bool OptionsLine();
    bool SendVariableData();
    bool FormPending() const;
    bool Building() const { return wholeLabel_ || tooLong_ || resend_; }
    bool InPass2() const { return pass_ >= 2; }
    int NextPass();
    void SendExtraFile();

    // Fields.
    struct FieldMarks {
        bool counter = false;
        bool variable = false;
        int number = -1;  // among the label's counter or variable fields
    };
    FieldMarks TakeMarks();
    // Data that would end the command line cannot be sent: the field is
    // refused and the job reports it. 0, the field call's answer.
    // A field whose data cannot be sent; its variable or counter of the
    // stored form is left blank, so no earlier label's value prints again.
    int Refuse(const FieldMarks* marks = nullptr);
    // Names, data text and mask belong to one field only.
    void EndField();
    void MakeVariable(FieldMarks& m);
    // Pass 1: records the field's value; false when a table is full.
    bool RecordField(FieldMarks m, const std::string& text);
    // Pass 2: the data part of the command; fixed says it belongs to the form.
    struct FieldData {
        std::string data;
        bool fixed = true;
        bool refused = false;
    };
    FieldData MakeFieldData(FieldMarks m, const std::string& text);
    DateConversion DateCheck(std::string& text);
    std::string ExpandDates(const std::string& text) const;
    int FindEntry(const std::vector<VariableEntry>& table, int index) const;
    std::string PrepareBarcodeData(int type, const char* data);
    void UpdateCheckDigitFlag(int type);
    int OwnBarcodeType() const;
    int Pdf417(const RECT* rect, int ratio, int module, int height, int rotation, const char* data,
               tg::PtrWord extra);

    // Bitmaps.
    bool SendBitmap(bool variable, int x, int y, int width, int rows, const std::vector<std::uint8_t>& bits,
                    int stride, const std::string& name);
    bool BitmapRows(HBITMAP bitmap, tgdrv::MonoRows* mono);

    // Queries that act.
    int CalibrationRequest(const char* text);
    void FilterText(tg::PtrWord record);
    void FillCombo(tg::PtrWord combo, std::initializer_list<int> strings);
    int AdjustBarcodeMenu(tg::PtrWord value);

    PortFactory& ports_;
    Ui& ui_;
    std::string moduleName_;
    std::unique_ptr<Port> port_;
    DriverServiceCallbackFn service_ = nullptr;
    Options opt_;

    // Job state.
    bool wholeLabel_ = false;
    int pass_ = 0;
    bool labelStarted_ = false;
    bool formOpen_ = false;
    bool recalled_ = false;
    bool tooLong_ = false;
    bool resend_ = false;
    bool variableBitmap_ = false;
    bool fieldOutput_ = false;
    bool writeError_ = false;
    bool refused_ = false;  // a field's data could not be sent safely
    bool abort_ = false;
    bool progressAllowed_ = false;
    int copies_ = 0;
    int cutCount_ = 0;
    int codePage_ = 0;
    int speed_ = 0;
    int density_ = 0;
    std::string formName_;
    DateFormats dates_;

    // Numbering within one rendering.
    int variableNumber_ = 0;
    int counterNumber_ = 0;
    int bitmapNumber_ = 0;
    int symbolNumber_ = 0;               // PDF417 symbols of this rendering
    std::vector<std::string> formSymbols_;  // their data in the stored form
    bool symbolChanged_ = false;         // a symbol differs from the stored form's

    // The label's recorded fields.
    std::vector<VariableEntry> variables_;
    std::vector<VariableEntry> counters_;
    std::vector<BitmapEntry> bitmaps_;
    std::set<int> refusedVariables_, refusedCounters_;

    // Marks and texts of the next field.
    bool counterMark_ = false;
    bool variableMark_ = false;
    DriverCounterRecord counter_{};
    std::string dataText_;
    std::string mask_;
    std::string fieldName_;
    std::string addOn_;
    bool checkDigit_ = false;
    bool paragraph_ = false;
    bool paragraphVariable_ = false;
    std::uint8_t* fieldBlock_ = nullptr;

    // Settings handed over by queries.
    int labelLength_ = 0;  // dots
    int labelWidthWord_ = 0;
    int gapTenths_ = 0;
    int offsetTenths_ = 0;
    int lengthCorrection_ = 0;
    int printOffsetX_ = 0;
    int tracking_ = 0;
    int mediaType_ = 0;
    int printMode_ = 0;
    int value66_ = 0;
    bool inverted_ = false;
    int barcodeOrientation_ = 0;
    std::uint8_t job_[92] = {};
    std::string extraFile_;
    std::uint8_t extraFileByte_ = 0;
    std::string printerEntry_;
    std::uint8_t dateInfo_[10] = {};
    int wholeLabelNext_ = 0;  // query 133 on form-variable printers
    HPALETTE palette_ = nullptr;
    int keepOpen_ = 0;

    // Service menu.
    int servicePosition_ = 0;
    std::string servicePort_;
    std::string lastChosenPort_;
};

}  // namespace vostel
