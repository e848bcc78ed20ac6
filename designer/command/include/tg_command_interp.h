// The two interpreters behind the DDE service and the pipe: RunCommand for
// execute command lines and RequestItem for request items, with the field
// access by name that both use. Plain logic over the label model and the
// collaborator interfaces; they run on the user-interface thread only.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tg_command_host.h"

namespace tgcmd {

// Main window command ids the interpreters post or send.
enum MainCommand : int {
    kCmdRedraw = 92,
    kCmdOpenLabel = 102,
    kCmdSave = 103,
    kCmdPrint = 105,
    kCmdStopPrint = 110,
    kCmdFlipLabel = 128,
    kCmdDriverCommand = 700,
    kCmdEditField = 820,
    kCmdClosePrintCancel = 823,
};
// lParam markers.
constexpr LPARAM kMarkRemotePrint = 0x4321;
constexpr LPARAM kMarkSaveDetached = 0x1234;

// Driver query codes sent here that the driver contract header has no name for.
enum CommandDriverQuery : int {
    DQ_ADJUST_POSITION_PARAM = 57,
    DQ_END_JOB = 148,
    DQ_ADJUST_Y_POSITION = 155,
    DQ_ADJUST_X_POSITION = 156,
    DQ_NO_BATCH_LABELS = 179,
    DQ_OUTPUT_GROUP = 202,
};

// Limits of what the interpreters accept and answer.
constexpr std::size_t kDibChunkMax = 65280;
constexpr std::size_t kDibChunkHeader = 8;
constexpr std::uint64_t kBitmapBytesMax = 64ull << 20;  // EXSCREEN2DIB, GETLABELOBJECT
constexpr std::size_t kClientNameMax = 199;             // CLIENTNAME parts
constexpr std::size_t kFaceSlot = 12;                   // a field's Windows face name
constexpr std::size_t kFakeDbValueMax = 32766;          // the database value buffer
constexpr std::size_t kPrinterTextMax = 32767;          // PRN_SENDCOMMANDTOPRINTER text, NUL excluded

#pragma pack(push, 1)
// Header of a DIB chunk reply; the chunk follows.
struct DibChunkHeader {
    std::uint32_t total;  // first reply: the DIB's size; later: the bytes still to send before this chunk
    std::uint32_t chunk;  // bytes in this chunk
};
#pragma pack(pop)
static_assert(sizeof(DibChunkHeader) == kDibChunkHeader, "DIB chunk header");

// Driver records; they live only for one call between our own modules, so
// pointer slots are pointer-width. The printer request record is the driver
// contract's DriverPrinterRequest.
struct OutputGroupRecord {
    std::uint32_t operation;  // OutputGroupOperation
    tg::PtrWord name;         // create only
    std::uint32_t rest[4];
};
enum OutputGroupOperation : std::uint32_t { kGroupCheck = 0, kGroupCreate = 1, kGroupClose = 2, kGroupAbort = 3 };

// A request's answer: a text, or a block of bytes.
struct RequestReply {
    std::string text;
    std::vector<std::uint8_t> block;
    bool isBlock = false;
};

// State the interpreters keep from one call to the next.
struct CommandState {
    bool printSequence = false;   // an outside print sequence is open
    int keepOpenLocks = 0;        // field table locks SETKEEPOPEN holds
    int fieldCursor = -1;         // ENUMFIELDS, ENUMBARFIELDS, ENUMDBFIELDNAMES
    int barcodeCursor = -1;
    int dbFieldCursor = -1;
    std::vector<std::uint8_t> heldDib;  // the picture MORE_SCREEN2DIB continues
    std::size_t heldRemaining = 0;
};

class CommandInterpreter {
public:
    explicit CommandInterpreter(const CommandHost& host) : host_(host) {}

    // One execute command line (modified in place); 1 done, 0 not done.
    int RunCommand(char* line);
    // One request item; nonzero when an answer was made.
    int RequestItem(const char* item, RequestReply& reply);

    CommandState& State() { return state_; }
    const CommandHost& Host() const { return host_; }

private:
    int Execute(const std::string& word, bool prefixed, char* args);
    int Request(const std::string& word, const char* item, const char* args, RequestReply& reply);
    void OpenPrintSequence();
    int Print(bool prefixed, const char* args);
    int DibChunks(HBITMAP bitmap, RequestReply& reply);
    int MoreDib(RequestReply& reply);
    int RenderLabel(const RECT* viewRect, RequestReply& reply);
    int PrinterRequest(const std::string& word, const char* args, RequestReply& reply);
    int Range(int rangeCode, int checkCode, RequestReply& reply);
    int EnumFields(int first, int kind, RequestReply& reply);
    int EnumBarcodeFields(int first, RequestReply& reply);
    int EnumDbFields(int first, RequestReply& reply);
    int OutputGroupCall(std::uint32_t operation, const std::string& name);

    CommandHost host_;
    CommandState state_;
};

// ---- Field access by name (texts, sizes and places of single fields).

// Turns a rectangle lying in a width x height area by quarter turns; the
// area's sides swap at every turn.
void RotateRectQuarterTurns(RECT& rect, int width, int height, int turns);

struct TextFieldFormat {
    std::string name;
    int rotation = -1;            // -1: unchanged, everywhere below too
    std::string font;             // empty: unchanged
    int height = -1;
    int width = -1;
    bool bold = false, italic = false, underline = false;
    int fit = -1;
    int alignment = -1;
    int opaque = -1;
    int rect[4] = {-1, -1, -1, -1};  // left, top, right, bottom
};

int ParseTextFieldCommand(const CommandHost& host, const char* args);
// -1 when no field has the name; otherwise the unlock's result.
int DdeSetTextFieldFormat(const CommandHost& host, const TextFieldFormat& format);
// The measured length, or -1 when a required argument is missing.
int ParseTextLengthRequest(const CommandHost& host, const char* args);
int DdeMeasureFieldText(const CommandHost& host, const std::string& name, int rotation, const std::string& font,
                        int height, bool bold, bool italic, bool underline);
// field: a name, or "#" and the table index.
int DdeMoveField(const CommandHost& host, const std::string& field, int position, int vertical);
int DdeShowField(const CommandHost& host, const std::string& name, int show);
int DdeSetFieldDbName(const CommandHost& host, const std::string& field, const std::string& dbName);
int DdeSetFieldData(const CommandHost& host, const std::string& name, const std::string& value);

// Index of a field named by its name or by "#" and its table index; -1.
int FindFieldByReference(const std::string& field);
// Upper-cased copy (ANSI).
std::string Upper(std::string text);
// 0 when both are equal without regard to case.
int CompareNoCase(const std::string& a, const std::string& b);

}  // namespace tgcmd
