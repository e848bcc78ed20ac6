// Tagdesk.exe driven by other programs: the program directory's pipe and
// DDE clients (tgpipe, tgdde) against the program's command server, with a
// label file, the recording driver and a requester that hears of the end
// of a print over its own pipe.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <commctrl.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dde_server.h"
#include "host_process.h"
#include "null_pipe_handler.h"
#include "oracle.h"
#include "pixels.h"
#include "program_folder.h"
#include "remote_tagdesk.h"
#include "tg_command_interp.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_pipe.h"
#include "tg_shape_sheet_res.h"
#include "ui_driver.h"
// The graphic field dialog's controls; the view's headers are not this
// program's.
#include "../../view/include/tg_picture_res.h"

namespace tgtest_app {
namespace {

using cmdtest::ProgramResult;
using cmdtest::RunClient;

constexpr int kLongWait = 30000;

std::string Upper(std::string s) {
    CharUpperA(&s[0]);
    return s;
}

// The program that asked for a print: it records the executes it is sent.
class Requester : public tgtest_command::NullPipeEvents {
public:
    int Execute(const char* text) override {
        std::lock_guard<std::mutex> lock(lock_);
        heard_.push_back(text);
        SetEvent(event_);
        return 1;
    }
    int Request(const char*, tgcmd::PipeReply& reply) override {
        reply.text.clear();
        return 0;
    }
    // The executes heard so far, once at least count of them came.
    std::vector<std::string> WaitFor(std::size_t count) {
        const DWORD start = GetTickCount();
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(lock_);
                if (heard_.size() >= count || GetTickCount() - start > kLongWait) return heard_;
            }
            WaitForSingleObject(event_, 500);
        }
    }
    ~Requester() override { CloseHandle(event_); }

private:
    HANDLE event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::mutex lock_;
    std::vector<std::string> heard_;
};

class TagdeskRemote : public RemoteTagdesk {
protected:
    // Tagdesk in a folder of its own whose label.ini names the service and
    // topic (none: the defaults); ready once its pipe answers.
    void Start(const std::string& folder, const std::string& service, const std::string& topic) {
        FolderOptions o;
        if (!service.empty())
            o.moreIni = "[DDEserver]\r\nServerName=" + service + "\r\nServerTopic=" + topic + "\r\n";
        dir_ = MakeProgramFolder(folder, o);
        // As the program takes them: upper-cased, at most 78 characters.
        service_ = service.empty() ? "TAGMARO" : Upper(service).substr(0, 78);
        topic_ = topic.empty() ? "COMMAND" : Upper(topic).substr(0, 78);
        StartAndWaitForPipe(dir_);
    }
    // Opens the label file by an execute and waits until it is loaded.
    void OpenLabel(const std::string& path) {
        ASSERT_EQ(Pipe({"-x", "LABEL " + path}).output, "1\n");
        const DWORD start = GetTickCount();
        while (Pipe({"-r", "PRNSTAT", "-r", "GETLABELNAME"}).output != "READY\n" + path + "\n") {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the label was not opened";
            Sleep(100);
        }
    }
    std::string PipeName() const { return "\\\\.\\pipe\\" + service_ + "_" + topic_; }
    // The picture of the label's first bitmap field as ENUMFIELDS sends it,
    // its listing starting with head (kind, index, print flag and name).
    void ListedPicture(const std::string& head, tgtest::Pixels* sent) {
        const std::string file = dir_ + "\\listed.bin";
        DeleteFileA(file.c_str());
        ASSERT_EQ(Pipe({"-o", file, "-r", "ENUMFIELDS 1 " + std::to_string(tg::kKindBitmap)}).exitCode, 0u);
        const std::string reply = ReadText(file);
        ASSERT_EQ(reply.compare(0, head.size(), head), 0) << reply.substr(0, 40);
        const std::size_t length = std::strtoul(reply.c_str() + head.size(), nullptr, 10);
        const std::size_t at = reply.find(' ', head.size()) + 1;
        ASSERT_GE(reply.size(), at + length);
        *sent = tgtest::PixelsOfPackedDib(reply.substr(at, length));
    }

    std::string dir_;
};

TEST_F(TagdeskRemote, WithoutSettingsTheServiceIsTagmaroCommand) {
    // Another program of this machine may hold the default pipe a moment.
    const DWORD start = GetTickCount();
    while (WaitNamedPipeA("\\\\.\\pipe\\TAGMARO_COMMAND", 1) || GetLastError() != ERROR_FILE_NOT_FOUND) {
        if (GetTickCount() - start > 60000) GTEST_SKIP() << "the default pipe stays taken";
        Sleep(200);
    }
    Start("cmd_defaults", "", "");
    EXPECT_EQ(RunClient("tgpipe.exe", {"-x", "FOO", "-r", "PRNSTAT"}).output, "1\nREADY\n");
    EXPECT_EQ(RunClient("tgdde.exe", {"-r", "QBX_PRNSTAT"}).output, "READY\n");
    EXPECT_EQ(RunClient("tgdde.exe", {"-t", "OTHER", "-r", "PRNSTAT"}).exitCode, 1u) << "another topic was taken";
}

TEST_F(TagdeskRemote, SettingsNameServiceTopicAndPipeUpperCased) {
    const std::string name = cmdtest::UniqueName("tgd");
    Start("cmd_names", name, "job");
    EXPECT_NE(service_, name);
    EXPECT_EQ(Pipe({"-r", "PRNSTAT", "-r", "prnstat", "-r", "QBX_PRNSTAT"}).output, "READY\n\nREADY\n");
    EXPECT_EQ(Dde({"-r", "PRNSTAT", "-r", "QBX_PRNSTAT"}).output, "READY\nREADY\n");
    // A bad command: "1" over the pipe, no acceptance over DDE.
    ProgramResult bad = Pipe({"-x", "FOO"});
    EXPECT_EQ(bad.output, "1\n");
    EXPECT_EQ(bad.exitCode, 0u);
    EXPECT_EQ(Dde({"-x", "FOO"}).exitCode, 0u) << "a DDE execute went unanswered";
    EXPECT_EQ(Dde({"-r", "NOSUCHITEM"}).exitCode, 2u) << "an unknown item gave data";
}

TEST_F(TagdeskRemote, LongNamesAreCutTo78Characters) {
    const std::string name = cmdtest::UniqueName("t") + std::string(100, 'q');
    Start("cmd_long_names", name, "x");
    EXPECT_EQ(service_.size(), 78u);
    EXPECT_EQ(Dde({"-r", "PRNSTAT"}).output, "READY\n");
    const std::string whole = "\\\\.\\pipe\\" + Upper(name) + "_X";
    EXPECT_FALSE(WaitNamedPipeA(whole.c_str(), 1)) << "the name was not cut";
}

TEST_F(TagdeskRemote, ThePipeAdmitsOnlyThisUserSystemAndAdministrators) {
    Start("cmd_security", cmdtest::UniqueName("tgs"), "sec");
    PSECURITY_DESCRIPTOR sd = nullptr;
    PACL dacl = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoA(PipeName().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &dacl, nullptr, &sd),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr) << "a null list lets everybody in";
    EXPECT_EQ(dacl->AceCount, 3u);
    SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
    PSID world = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &world));
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &ace));
        EXPECT_FALSE(EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, world)) << "everyone may open it";
    }
    FreeSid(world);
    LocalFree(sd);
}

TEST_F(TagdeskRemote, ALabelOpenedPokedListedAndResized) {
    Start("cmd_label", cmdtest::UniqueName("tgl"), "lab");
    const std::string label = dir_ + "\\REMOTE.LBL";
    ASSERT_TRUE(WriteTestLabel(label, 1, 1, "OLD"));
    OpenLabel(label);
    EXPECT_EQ(Pipe({"-x", "POKE T1 new value", "-r", "ENUMFIELDS 1 0", "-r", "ENUMFIELDS 0 0"}).output,
              "1\n1 0 0 \"T1\" 9 new value\n0 0 0 \"\" 0 \n");
    EXPECT_EQ(Dde({"-r", "ENUMFIELDS 1 1"}).output, "1 0 0 \"T1\" 9 new value\n");
    // A DDE execute longer than 300 bytes runs cut to its first 300.
    EXPECT_EQ(Dde({"-x", "POKE T1 cut" + std::string(300, ' ') + "LOST"}).exitCode, 0u);
    const std::string cut = Pipe({"-r", "ENUMFIELDS 1 1"}).output;
    EXPECT_EQ(cut.rfind("1 0 0 \"T1\" ", 0), 0u) << cut;
    EXPECT_NE(cut.find(" cut"), std::string::npos) << cut;
    EXPECT_EQ(cut.find("LOST"), std::string::npos) << cut;
    // One message a pipe read: the bytes behind the first NUL of a write are dropped.
    {
        HANDLE pipe = tgcmd::OpenPipe(PipeName(), kLongWait);
        ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
        const char both[] = "0POKE T1 ONE\0" "0POKE T1 TWO";
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(pipe, both, sizeof both, &n, nullptr));
        char reply[8] = {};
        ASSERT_TRUE(ReadFile(pipe, reply, sizeof reply, &n, nullptr));
        EXPECT_EQ(std::string(reply, n), std::string("1\0", 2));
        char again[16] = {};
        EXPECT_EQ(tgcmd::PipeTransact(pipe, "1PRNSTAT", again, sizeof again), 6) << "TWO was answered";
        CloseHandle(pipe);
    }
    EXPECT_EQ(Pipe({"-r", "ENUMFIELDS 1 1"}).output, "1 0 0 \"T1\" 3 ONE\n");
    ASSERT_EQ(Pipe({"-x", "POKE T1 new value"}).output, "1\n");
    // With the view turned a quarter the first number is what the view shows across.
    EXPECT_EQ(Pipe({"-x", "VIEWROTATION 1", "-x", "LABELSIZE 500 300", "-r", "GETLABELWIDTH", "-r",
                    "GETLABELLENGTH"})
                  .output,
              "1\n1\n300\n500\n");
    EXPECT_EQ(Dde({"-r", "GETLABELWIDTH", "-r", "GETLABELLENGTH"}).output, "300\n500\n");
    // A Windows font by TEXTFIELD (-1 keeps a value), measured by TEXTLG the same over both doors.
    ProgramResult measured =
        Pipe({"-x", "TEXTFIELD T1 -1 Arial 60 -1 -1 -1 -1 -1", "-r", "TEXTLG T1 0 Arial 60 0 0"});
    ASSERT_EQ(measured.output.substr(0, 2), "1\n");
    const int length = std::atoi(measured.output.substr(2).c_str());
    EXPECT_GT(length, 0) << measured.output;
    EXPECT_EQ(Dde({"-r", "TEXTLG T1 0 Arial 60 0 0"}).output, measured.output.substr(2));
    EXPECT_EQ(Pipe({"-r", "ENUMFIELDS 1 1"}).output, "1 0 0 \"T1\" 9 new value\n") << "TEXTFIELD changed the value";
    // RIBBONRESET hands its port to the driver through command 700.
    const std::size_t logBefore = ReadText(dir_ + "\\driver.log").size();
    EXPECT_EQ(Pipe({"-x", "RIBBONRESET COM7", "-r", "CHECKIDLE"}).output, "1\n1\n");
    EXPECT_NE(ReadText(dir_ + "\\driver.log").substr(logBefore).find("code=175 "), std::string::npos);
    EXPECT_EQ(Pipe({"-x", "UNLOADLABEL", "-r", "GETLABELNAME"}).output, "1\n\n");
}

TEST_F(TagdeskRemote, TheViewComesInChunksUntilResultZero) {
    Start("cmd_dib", cmdtest::UniqueName("tgv"), "dib");
    const std::string label = dir_ + "\\VIEW.LBL";
    ASSERT_TRUE(WriteTestLabel(label));
    OpenLabel(label);
    const std::string file = dir_ + "\\view.bin";
    ProgramResult first = Pipe({"-o", file, "-r", "SCREEN2DIB"});
    ASSERT_EQ(first.exitCode, 0u);
    std::string bytes = ReadText(file);
    ASSERT_GE(bytes.size(), tgcmd::kDibChunkHeader + sizeof(BITMAPINFOHEADER));
    tgcmd::DibChunkHeader h{};
    std::memcpy(&h, bytes.data(), sizeof h);
    ASSERT_GT(h.total, tgcmd::kDibChunkMax) << "the view is smaller than one chunk";
    EXPECT_EQ(h.chunk, tgcmd::kDibChunkMax);
    EXPECT_EQ(bytes.size(), tgcmd::kDibChunkHeader + tgcmd::kDibChunkMax);
    std::string dib = bytes.substr(tgcmd::kDibChunkHeader);
    BITMAPINFOHEADER bi{};
    std::memcpy(&bi, dib.data(), sizeof bi);
    EXPECT_EQ(bi.biBitCount, 24);
    const std::uint32_t stride = (static_cast<std::uint32_t>(bi.biWidth) * 3 + 3) & ~3u;
    EXPECT_EQ(h.total, sizeof bi + stride * static_cast<std::uint32_t>(bi.biHeight));
    // The rest, one request per chunk, in one conversation.
    std::vector<std::string> more;
    const std::uint32_t chunks = (h.total + tgcmd::kDibChunkMax - 1) / tgcmd::kDibChunkMax;
    for (std::uint32_t i = 1; i < chunks; ++i) more.insert(more.end(), {"-r", "MORE_SCREEN2DIB"});
    more.insert(more.end(), {"-r", "MORE_SCREEN2DIB"});
    DeleteFileA(file.c_str());
    more.insert(more.begin(), {"-o", file});
    ProgramResult rest = Pipe(more);
    ASSERT_EQ(rest.exitCode, 0u);
    bytes = ReadText(file);
    std::size_t at = 0, sent = dib.size();
    for (std::uint32_t i = 1; i < chunks; ++i) {
        ASSERT_GE(bytes.size(), at + tgcmd::kDibChunkHeader) << i;
        std::memcpy(&h, bytes.data() + at, sizeof h);
        EXPECT_EQ(h.total, std::uint32_t(sizeof bi + stride * static_cast<std::uint32_t>(bi.biHeight) - sent)) << i;
        at += tgcmd::kDibChunkHeader + h.chunk;
        sent += h.chunk;
    }
    EXPECT_EQ(sent, sizeof bi + stride * static_cast<std::uint32_t>(bi.biHeight));
    // The last request: result 0, an empty text.
    EXPECT_EQ(bytes.substr(at), std::string(1, '\0'));
}

// A 24-bit picture of width x height pixels, each of its own colour.
HBITMAP ColourPicture(int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!picture || !bits) return picture;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
    auto* px = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = px + y * stride + x * 3;
            p[0] = static_cast<std::uint8_t>(x * 37 + 11);
            p[1] = static_cast<std::uint8_t>(y * 53 + 7);
            p[2] = static_cast<std::uint8_t>((x + y) * 29 + 101);
        }
    return picture;
}

// The picture field "PIC" of a label file, read back as pixels; the model
// is left empty.
tgtest::Pixels SavedPicture(const std::string& path) {
    tg::ResetModel();
    tg::ResetDoc();
    tgtest::Pixels out;
    if (tg::ReadLabelFile(path.c_str(), "PICTURE.LBL") == 1)
        for (const tg::FieldRecord& r : tg::TableCopy())
            if (r.inUse && r.kind == tg::kKindBitmap && r.longData)
                out = tgtest::ReadPixels(static_cast<HBITMAP>(tg::SlotToHandle(r.longData)));
    tg::ResetModel();
    tg::ResetDoc();
    return out;
}

// A colour picture of a label file is made a bitmap by the view's DIB
// functions when Tagdesk opens the label, sent over the pipe as a packed
// 24-bit DIB, and stored again by Save, pixel for pixel.
TEST_F(TagdeskRemote, AColourPictureComesOverThePipeAndIsSavedPixelForPixel) {
    constexpr int kWidth = 7, kHeight = 5;
    Start("cmd_picture", cmdtest::UniqueName("tgp"), "pic");
    const std::string label = dir_ + "\\PICTURE.LBL";
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
    HBITMAP picture = ColourPicture(kWidth, kHeight);
    ASSERT_NE(picture, nullptr);
    const tgtest::Pixels drawn = tgtest::ReadPixels(picture);
    tg::KindData kd{};
    std::memcpy(kd.common.name, "PIC", 3);
    tg::AddField(20, 20, 20 + kWidth * 10, 20 + kHeight * 10, &kd, tg::kKindBitmap, 0, tg::HandleToSlot(picture), 0, 0);
    ASSERT_EQ(tg::WriteLabelFileLocked(label.c_str(), tg::kSaveNew), 1);
    tg::UndoFree();
    ASSERT_EQ(SavedPicture(label).rgb, drawn.rgb) << "the label file does not hold the picture";
    OpenLabel(label);

    tgtest::Pixels sent;
    ASSERT_NO_FATAL_FAILURE(ListedPicture("5 0 0 \"PIC\" ", &sent));
    EXPECT_EQ(sent.width, kWidth);
    EXPECT_EQ(sent.rgb, drawn.rgb);

    // Saved by the program and read here again.
    auto written = [&label] {
        WIN32_FILE_ATTRIBUTE_DATA a{};
        GetFileAttributesExA(label.c_str(), GetFileExInfoStandard, &a);
        return (static_cast<std::uint64_t>(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime;
    };
    tgtest::SetWriteTimeBack(label);
    const std::uint64_t before = written();
    ASSERT_EQ(Pipe({"-x", "SAVE"}).output, "1\n");
    const DWORD start = GetTickCount();
    while (written() == before) {
        ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the label was not saved";
        Sleep(100);
    }
    tgtest::WaitForClosedFile(label, kLongWait);
    EXPECT_EQ(SavedPicture(label).rgb, drawn.rgb);
}

// A barcode whose new content from POKE is longer is laid out again as its
// dialog would lay it out: the saved field is wider the longer its content.
TEST_F(TagdeskRemote, APokedBarcodeIsLaidOutAgainForItsNewContent) {
    Start("cmd_poke_barcode", cmdtest::UniqueName("tgb"), "bar");
    const std::string label = dir_ + "\\BARCODE.LBL";
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
    tg::KindData kd{};
    std::memcpy(kd.barcode.name, "B1", 2);
    std::strcpy(kd.barcode.value, "12");
    kd.barcode.marker = ' ';
    kd.barcode.barType = BC_CODE39;
    kd.barcode.barHeight = 100;
    kd.barcode.moduleWidth = 302;
    kd.barcode.ratio = 200;
    tg::AddField(20, 20, 120, 120, &kd, tg::kKindBarcode, 0, 0, 0, 0);
    ASSERT_EQ(tg::WriteLabelFileLocked(label.c_str(), tg::kSaveNew), 1);
    tg::UndoFree();
    OpenLabel(label);
    // The field's saved width once the program saved it after POKE.
    auto pokedWidth = [&](const std::string& content) -> LONG {
        EXPECT_EQ(Pipe({"-x", "POKE B1 " + content}).output, "1\n");
        tgtest::SetWriteTimeBack(label);
        WIN32_FILE_ATTRIBUTE_DATA before{}, now{};
        GetFileAttributesExA(label.c_str(), GetFileExInfoStandard, &before);
        EXPECT_EQ(Pipe({"-x", "SAVE"}).output, "1\n");
        const DWORD start = GetTickCount();
        do {
            Sleep(100);
            GetFileAttributesExA(label.c_str(), GetFileExInfoStandard, &now);
        } while (CompareFileTime(&now.ftLastWriteTime, &before.ftLastWriteTime) == 0 &&
                 GetTickCount() - start < static_cast<DWORD>(kLongWait));
        tgtest::WaitForClosedFile(label, kLongWait);
        const std::vector<tg::FieldRecord> fields = UsedFieldsOf(label);
        if (fields.size() != 1u || content != fields[0].kd.barcode.value) return -1;
        return fields[0].right - fields[0].left;
    };
    const LONG four = pokedWidth("1234"), eight = pokedWidth("12345678");
    EXPECT_GT(four, 0);
    EXPECT_GT(eight, four) << "the barcode kept its rectangle";
}

TEST_F(TagdeskRemote, The101stPipeClientIsRefusedWhileTheHundredGoOn) {
    Start("cmd_clients", cmdtest::UniqueName("tgc"), "many");
    const std::string pipe = service_ + "_" + topic_;
    std::vector<tgcmd::PipeClient*> clients;
    for (int i = 0; i < tgcmd::kPipeMaxClients; ++i) {
        tgcmd::PipeClient* c = tgcmd::PipeConnect(pipe, kLongWait);
        ASSERT_NE(c, nullptr) << i;
        char reply[16] = {};
        ASSERT_EQ(tgcmd::PipeRequest(c, "PRNSTAT", reply, sizeof reply, nullptr), 6) << i;
        clients.push_back(c);
    }
    if (tgcmd::PipeClient* extra = tgcmd::PipeConnect(pipe, 2000)) {
        char reply[16] = {};
        EXPECT_LT(tgcmd::PipeRequest(extra, "PRNSTAT", reply, sizeof reply, nullptr), 0);
        tgcmd::PipeClose(extra);
    }
    for (int i = 0; i < tgcmd::kPipeMaxClients; ++i) {
        const std::string text = "client " + std::to_string(i);
        char reply[64] = {};
        EXPECT_GT(tgcmd::PipeRequest(clients[i], ("EXPANDDATE " + text).c_str(), reply, sizeof reply, nullptr), 0);
        EXPECT_EQ(std::string(reply), text);
    }
    for (tgcmd::PipeClient* c : clients) tgcmd::PipeClose(c);
    // The pipe still listens after the refusal.
    EXPECT_EQ(Pipe({"-r", "PRNSTAT"}).output, "READY\n");
}

// DEVICE from another program takes only a port the configuration holds:
// a file it names is refused, the slot and the driver untouched, and the
// slot's own port (in any case) still selects it.
TEST_F(TagdeskRemote, DeviceTakesOnlyAPortOfTheConfiguration) {
    Start("cmd_device", cmdtest::UniqueName("tge"), "dev");
    const std::string label = dir_ + "\\DEVICE.LBL";
    ASSERT_TRUE(WriteTestLabel(label, 1, 1, {}, 0, "TESTORD"));
    OpenLabel(label);
    const std::string port = dir_ + "\\out.prn";
    EXPECT_EQ(Pipe({"-r", "GETLABELPORT", "-r", "GETLABELDRIVER"}).output, port + "\nTESTORD\n");
    const std::size_t logBefore = ReadText(dir_ + "\\driver.log").size();
    EXPECT_EQ(Pipe({"-x", "DEVICE C:\\ELSEWHERE.PRN", "-r", "GETLABELPORT"}).output, "1\n" + port + "\n");
    EXPECT_EQ(ReadText(dir_ + "\\driver.log").substr(logBefore).find("code=31 "), std::string::npos);
    EXPECT_EQ(Pipe({"-r", "ENUMCONFIGDATA 1"}).output.substr(0, port.size() + 2), "[" + port + "]");
    std::string lower = port;
    CharLowerA(&lower[0]);
    EXPECT_EQ(Pipe({"-x", "DEVICE " + lower, "-r", "GETLABELPORT", "-r", "GETLABELCONFIGINDEX"}).output,
              "1\n" + port + "\n0\n");
}

// EDITFIELD n opens field n's dialog; -1 the label set-up, -2 to -8 the
// new-field commands (text, multi-line text, barcode, ...). The window comes
// to the front and stays topmost while the dialog is open.
TEST_F(TagdeskRemote, EditFieldOpensTheFieldsDialogOrTheSetUpOrANewFieldsDialog) {
    // Controls only that dialog has: the content edit of the text dialogs,
    // the multi-line text's ruler, the barcode's check digit box.
    constexpr int kTextContent = 1461, kRuler = 1566, kBarcodeCheckDigit = 1602;
    Start("cmd_edit_field", cmdtest::UniqueName("tgf"), "edf");
    const std::string label = dir_ + "\\EDIT.LBL";
    ASSERT_TRUE(WriteTestLabel(label, 1, 1, "EDIT"));
    OpenLabel(label);
    auto hasItem = [](int id) { return [id](HWND w) { return GetDlgItem(w, id) != nullptr; }; };
    auto captionStarts = [](const char* heading) {
        return [heading](HWND w) { return tgui::TextOf(w).rfind(heading, 0) == 0; };
    };
    struct Case {
        int code;
        std::function<bool(HWND)> isDialog;
    };
    const Case cases[] = {{0, hasItem(kTextContent)},
                          {-1, captionStarts("Modify label")},
                          {-2, hasItem(kTextContent)},
                          {-3, hasItem(kRuler)},
                          {-4, hasItem(kBarcodeCheckDigit)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Pipe({"-r", "EDITFIELD " + std::to_string(c.code)}).output, "0\n");
        HWND dialog = nullptr;
        for (const DWORD start = GetTickCount(); !dialog && GetTickCount() - start < static_cast<DWORD>(kLongWait);) {
            for (HWND w : tgui::TopWindows(program_.Id(), "#32770"))
                if (c.isDialog(w)) dialog = w;
            if (!dialog) Sleep(100);
        }
        ASSERT_NE(dialog, nullptr) << "no dialog came";
        EXPECT_TRUE(GetWindowLongA(main_, GWL_EXSTYLE) & WS_EX_TOPMOST) << "the window is not topmost";
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(tgui::WaitGone(dialog));
        tgui::Send(main_, WM_NULL, 0, 0);
        EXPECT_FALSE(GetWindowLongA(main_, GWL_EXSTYLE) & WS_EX_TOPMOST) << "the window stayed topmost";
    }
    // A code below -8 does nothing.
    EXPECT_EQ(Pipe({"-r", "EDITFIELD -9", "-r", "PRNSTAT"}).output, "0\nREADY\n");
    EXPECT_TRUE(tgui::TopWindows(program_.Id(), "#32770").empty());
}

// EDITFIELD -5 to -8 make a new field as Field > Picture, Rectangle, Line
// and Circle do: the graphic field dialog (whose Paste takes the
// clipboard's bitmap) and the shapes' property sheets (whose OK adds the
// shape), each while the window is topmost. Each new field comes after the
// ones before it.
TEST_F(TagdeskRemote, EditFieldsNewFieldCodesMakeAPictureARectangleALineAndACircle) {
    Start("cmd_edit_new_field", cmdtest::UniqueName("tgn"), "edn");
    const std::string label = dir_ + "\\NEW.LBL";
    ASSERT_TRUE(WriteTestLabel(label, 1, 1, "NEW"));
    OpenLabel(label);
    constexpr int kBitmapWidth = 64, kBitmapHeight = 32;
    const std::vector<std::uint8_t> rows(kBitmapWidth / 8 * kBitmapHeight, 0x0F);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_BITMAP, CreateBitmap(kBitmapWidth, kBitmapHeight, 1, 1, rows.data())), nullptr);
    CloseClipboard();
    // The dialog or sheet page that came, found by a control only it has;
    // what closes it the way that keeps its field.
    struct Case {
        int code;
        int control;
        bool sheet;
        int closeWith;
        int kind;
    };
    const Case cases[] = {{-5, IDC_GRAPHIC_PASTE, false, IDC_GRAPHIC_PASTE, tg::kKindBitmap},
                          {-6, IDC_RECT_WIDTH, true, PSBTN_OK, tg::kKindRectangle},
                          {-7, IDC_LINE_LENGTH, true, PSBTN_OK, tg::kKindLine},
                          {-8, IDC_CIRCLE_WIDTH, true, PSBTN_OK, tg::kKindCircle}};
    int index = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Pipe({"-r", "ENUMFIELDS 1 " + std::to_string(c.kind)}).output.rfind("0 0 0 ", 0), 0u)
            << "no such field before";
        EXPECT_EQ(Pipe({"-r", "EDITFIELD " + std::to_string(c.code)}).output, "0\n");
        HWND page = c.sheet ? tgui::WaitForSheetPage(program_.Id(), c.control, kLongWait)
                            : tgui::WaitForDialogWithItem(program_.Id(), c.control, kLongWait);
        ASSERT_NE(page, nullptr) << "no dialog came";
        EXPECT_TRUE(GetWindowLongA(main_, GWL_EXSTYLE) & WS_EX_TOPMOST) << "the window is not topmost";
        HWND window = c.sheet ? GetParent(page) : page;
        if (c.sheet) PostMessageA(window, PSM_PRESSBUTTON, static_cast<WPARAM>(c.closeWith), 0);
        else tgui::Press(window, c.closeWith);
        ASSERT_TRUE(tgui::WaitGone(window, kLongWait));
        tgui::Send(main_, WM_NULL, 0, 0);
        EXPECT_FALSE(GetWindowLongA(main_, GWL_EXSTYLE) & WS_EX_TOPMOST) << "the window stayed topmost";
        const std::string head = std::to_string(c.kind) + " " + std::to_string(index) + " 0 ";
        const std::string listed = Pipe({"-r", "ENUMFIELDS 1 " + std::to_string(c.kind)}).output;
        EXPECT_EQ(listed.substr(0, head.size()), head) << listed.substr(0, 40);
        ++index;
    }
    EXPECT_EQ(Pipe({"-r", "ENUMFIELDS 1 0"}).output.substr(0, 6), "1 0 0 ") << "the text stays first";
    // The pasted bitmap itself, its four dark and four light columns and all.
    tgtest::Pixels pasted;
    ASSERT_NO_FATAL_FAILURE(ListedPicture("5 1 0 \"\" ", &pasted));
    EXPECT_EQ(pasted.width, kBitmapWidth);
    EXPECT_EQ(pasted.height, kBitmapHeight);
    const std::vector<bool> dark = pasted.Dark();
    ASSERT_EQ(dark.size(), static_cast<std::size_t>(kBitmapWidth * kBitmapHeight));
    for (const int x : {0, 3, 4, 7, 60, 63}) EXPECT_EQ(dark[static_cast<std::size_t>(kBitmapWidth + x)], x % 8 < 4) << x;
}

// REFRESH redraws the label with its variable fields brought up to date.
TEST_F(TagdeskRemote, RefreshBringsTheFieldsBuiltFromOthersUpToDate) {
    Start("cmd_refresh", cmdtest::UniqueName("tgr"), "ref");
    const std::string label = dir_ + "\\LINKED.LBL";
    ASSERT_TRUE(WriteLinkedLabel(label, "FIRST"));
    OpenLabel(label);
    // The four text fields, listed one by one.
    const std::vector<std::string> list = {"-r", "ENUMFIELDS 1 1", "-r", "ENUMFIELDS 0 1", "-r", "ENUMFIELDS 0 1",
                                           "-r", "ENUMFIELDS 0 1"};
    const std::string before = Pipe(list).output;
    EXPECT_NE(before.find("\"STAMP\" 5 FIRST\n"), std::string::npos) << before;
    ASSERT_EQ(Pipe({"-x", "POKE LOT SECOND"}).output, "1\n");
    const int measuredBefore = Count(ReadText(dir_ + "\\driver.log"), "text=\"SECOND\"");
    EXPECT_EQ(Pipe({"-r", "REFRESH"}).output, "1\n");
    const std::string after = Pipe(list).output;
    EXPECT_NE(after.find("\"LOT\" 6 SECOND\n"), std::string::npos) << after;
    EXPECT_NE(after.find("\"STAMP\" 6 SECOND\n"), std::string::npos) << after;
    EXPECT_GT(Count(ReadText(dir_ + "\\driver.log"), "text=\"SECOND\""), measuredBefore)
        << "the redraw did not refresh the fields";
}

// LABEL, POKE, PRINT from another program: the job starts without the
// print dialog and the program named by CLIENTNAME hears "PRINTFINISHED".
TEST_F(TagdeskRemote, ARemotePrintReachesTheJobAndTellsTheClient) {
    Start("cmd_print", cmdtest::UniqueName("tgp"), "prn");
    const std::string label = dir_ + "\\PRINT.LBL";
    ASSERT_TRUE(WriteTestLabel(label, 1, 1, "OLD"));
    // While a pipe client is connected, the links to other programs go by pipe.
    Requester requester;
    const std::string client = cmdtest::UniqueName("rq");
    ASSERT_LE(client.size(), 14u);
    tgcmd::PipeServer* heard = tgcmd::PipeServerStart(client + "_DONE", &requester);
    ASSERT_NE(heard, nullptr);
    tgcmd::PipeClient* held = tgcmd::PipeConnect(service_ + "_" + topic_, kLongWait);
    ASSERT_NE(held, nullptr);

    OpenLabel(label);
    const std::size_t logBefore = ReadText(dir_ + "\\driver.log").size();
    EXPECT_EQ(Pipe({"-x", "CLIENTNAME " + client + ":DONE", "-x", "POKE T1 PRINTED", "-x", "PRINT 3"}).output,
              "1\n1\n1\n");
    std::vector<std::string> notices = requester.WaitFor(1);
    ASSERT_EQ(notices.size(), 1u) << "no notice reached the requester";
    EXPECT_EQ(notices[0], "PRINTFINISHED");
    EXPECT_EQ(tgui::TopWindows(program_.Id(), "#32770").size(), 0u) << "a dialog asked the operator";
    // The job's options reached the driver: the print was started.
    const std::string log = ReadText(dir_ + "\\driver.log").substr(logBefore);
    EXPECT_NE(log.find("code=107 "), std::string::npos) << log;
    EXPECT_EQ(Pipe({"-r", "ENUMFIELDS 1 1", "-r", "PRNSTAT"}).output, "1 0 0 \"T1\" 7 PRINTED\nREADY\n");

    // The same over DDE: accepted, printed, told.
    EXPECT_EQ(Dde({"-x", "PRINT 2"}).exitCode, 0u);
    notices = requester.WaitFor(2);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], "PRINTFINISHED");

    // A client name holding a backslash would make Tagdesk open a pipe (or
    // a share path) of the peer's choosing: it is refused, and the notice
    // still goes to the requester named before.
    Requester chosen;
    const std::string other = cmdtest::UniqueName("rx");
    tgcmd::PipeServer* chosenPipe = tgcmd::PipeServerStart(other + "_DONE", &chosen);
    ASSERT_NE(chosenPipe, nullptr);
    EXPECT_EQ(Pipe({"-x", "CLIENTNAME \\\\.\\pipe\\" + other + ":DONE", "-x", "PRINT 1"}).output, "1\n1\n");
    notices = requester.WaitFor(3);
    ASSERT_EQ(notices.size(), 3u) << "the notice did not reach the requester named first";
    EXPECT_EQ(chosen.WaitFor(0).size(), 0u) << "the notice went to a pipe the peer named by path";
    tgcmd::PipeServerStop(chosenPipe);

    tgcmd::PipeClose(held);
    tgcmd::PipeServerStop(heard);
}

// Without a pipe client the notice goes to the requester over DDE.
TEST_F(TagdeskRemote, ADdeRequesterHearsOfItsPrintOverDde) {
    Start("cmd_print_dde", cmdtest::UniqueName("tgq"), "prn");
    const std::string label = dir_ + "\\PRINTDDE.LBL";
    ASSERT_TRUE(WriteTestLabel(label, 1, 1, "OLD"));
    cmdtest::DdeServerThread requester;
    const std::string client = cmdtest::UniqueName("rd");
    ASSERT_TRUE(requester.Start(client, "DONE"));
    ASSERT_EQ(Dde({"-x", "LABEL " + label, "-x", "CLIENTNAME " + client + ":DONE"}).exitCode, 0u);
    const DWORD start = GetTickCount();
    while (Dde({"-r", "PRNSTAT", "-r", "GETLABELNAME"}).output != "READY\n" + label + "\n") {
        ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the label was not opened";
        Sleep(100);
    }
    EXPECT_EQ(Dde({"-x", "PRINT 1"}).exitCode, 0u);
    const std::vector<std::string> notices = requester.WaitForExecutes(1);
    ASSERT_EQ(notices.size(), 1u) << "no notice reached the requester";
    EXPECT_EQ(notices[0], "PRINTFINISHED");
}

}  // namespace
}  // namespace tgtest_app
