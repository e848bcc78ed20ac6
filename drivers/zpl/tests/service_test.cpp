// RFID writes, calibration, the output copy, combo boxes, font downloads on
// CPL, picture progress, the vector font's measuring and buffered writes.
#include <gtest/gtest.h>

#include <cstring>

#include "memory_port.h"
#include "oracle.h"
#include "plugin_library.h"

namespace {

// This log is global because the host callback is a plain function pointer with no place for a
// context. Only RecordingHost adds to it, so a test clears it before the calls it wants to count.
std::vector<std::pair<int, tg::PtrWord>> g_calls;

// Answers 0 to every code, so a driver using it gets progress calls recorded but no encoding done.
int WINAPI RecordingHost(int code, tg::PtrWord arg) {
    g_calls.emplace_back(code, arg);
    return 0;
}

using tgtest::ReadAll;

// Gives bare file names without the directory. The pattern is joined straight onto dir, so dir
// must end in a backslash; no match gives an empty list.
std::vector<std::string> FilesIn(const std::string& dir, const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already delivered the first match, so the name is stored before the next
    // one is asked for.
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

// Only these three fields differ from the defaults. The 2 and 3 come back in the expected
// ^RT0,2,3, while the layout values there come from the defaults.
kormin::ReadTestSettings Settings(int tagId) {
    kormin::ReadTestSettings s;
    s.readTagId = tagId;
    s.fromBlock = 2;
    s.noBlocks = 3;
    return s;
}

}  // namespace

// The hex text is read pair by pair: 01, A2 and FF become bytes, G1 is no hex number and yields
// nothing, and 7E becomes a tilde. Start block 4 goes out as 5, and the transponder number 3
// follows ^RS.
TEST(KorminRfid, HexDataGoesOutAsBytes) {
    kormin_test::Job job("R402");
    RfidDriverRecord rec{};
    rec.hexData = 1;
    rec.transponder = 3;  // Philips I-Code
    rec.startBlock = 4;
    rec.writeProtect = 1;
    rec.data = "01 A2 FF G1 7E";
    int answer = 0;
    job.Run([&] { answer = static_cast<int>(job.drv.Query(reinterpret_cast<tg::PtrWord>(&rec), DQ_RFID_WRITE)); });
    EXPECT_EQ(answer, 1);
    // 0x7E is the command prefix: the label takes another one for its data.
    EXPECT_NE(job.sink->bytes.find(std::string("^XA^CT#^XZ^XA^RS3\r\n^WT5,0,0,1,0^FD\x01\xA2\xFF~^FS\r\n")),
              std::string::npos)
        << job.sink->bytes;

    // On a model without RFID the same record must not fail the job; the write is left out of the
    // stream.
    kormin_test::Job plain("140XI");
    EXPECT_EQ(plain.Run([&] { plain.drv.Query(reinterpret_cast<tg::PtrWord>(&rec), DQ_RFID_WRITE); }), 1);
    EXPECT_EQ(plain.sink->bytes.find("^RS"), std::string::npos);
}

TEST(KorminRfid, QueriesByTransponderType) {
    struct Row {
        int type, size, count;
    };
    // The block count answer packs two numbers, one in each 16-bit half. Type 3 has 15 in the high
    // half and 3 in the low half, which is 983043 as one integer.
    const Row rows[] = {{0, 32, 255 << 16}, {1, 32, 255 << 16}, {2, 4, 7 << 16}, {3, 4, 15 << 16 | 3}, {4, 8, 31 << 16 | 2}};
    kormin_test::Job rfid("R402"), plain("140XI");
    EXPECT_EQ(rfid.drv.Query(0, DQ_RFID_SUPPORT), 1);
    EXPECT_EQ(plain.drv.Query(0, DQ_RFID_SUPPORT), 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(rfid.drv.Query(r.type, DQ_RFID_BLOCK_SIZE), r.size);
        EXPECT_EQ(rfid.drv.Query(r.type, DQ_RFID_BLOCK_COUNT), r.count);
        EXPECT_EQ(plain.drv.Query(r.type, DQ_RFID_BLOCK_SIZE), 0);
        EXPECT_EQ(plain.drv.Query(r.type, DQ_RFID_BLOCK_COUNT), 0);
    }
    HWND combo = CreateWindowA("COMBOBOX", "", CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // The second fill must not append: five entries remain, one for each transponder type in the
    // rows above.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(rfid.drv.Query(reinterpret_cast<tg::PtrWord>(combo), DQ_FILL_RFID_TYPES), 1);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 5);
    DestroyWindow(combo);
}

TEST(KorminRfid, ReadTestCommandAndSettings) {
    kormin_test::Job job("R402");
    // With readTagId 0 the label reads data, and ^RT carries first block 2 and count 3. The
    // request with readTagId 1 uses ^RI and carries neither number.
    ASSERT_TRUE(job.drv.SendReadTest(Settings(0), 1, "LPT2"));
    EXPECT_EQ(job.sink->port, "LPT2");
    EXPECT_EQ(job.Take(), "^XA\r\n^RS5\r\n^FO100,100^A0N,20^FN0^FS\r\n^RT0,2,3^FS\r\n^PQ1\r\n^XZ\r\n");
    ASSERT_TRUE(job.drv.SendReadTest(Settings(1), 0, "LPT2"));
    EXPECT_EQ(job.Take(), "^XA\r\n^RS1\r\n^FO100,100^A0N,20^FN0^FS\r\n^RI0^FS^FD ^FS\r\n^PQ1\r\n^XZ\r\n");

    const std::string ini = tgtest::TempDir("kormin_readtest") + "\\ZEBRA.INI";
    // A value that is not a number must leave the default of 100 in place, not turn into 0. The
    // font size has no key at all and keeps its 20 in the same way.
    WritePrivateProfileStringA("ReadTest", "xPos", "abc", ini.c_str());
    WritePrivateProfileStringA("ReadTest", "NoBlocks", "7", ini.c_str());
    kormin::ReadTestSettings s;
    s.Load(ini);
    EXPECT_EQ(s.xPos, 100);  // not a number
    EXPECT_EQ(s.noBlocks, 7);
    EXPECT_EQ(s.fontSize, 20);
}

TEST(KorminService, CalibrationWritesToTheNamedPort) {
    kormin_test::Job job("140XI");
    // The text holds the letters CAL directly followed by the port, so CALLPT3 must open LPT3. The
    // record carries the pointer as an integer; a string literal stays valid for the whole
    // program.
    DriverPrinterRequest request{kPrinterRequestCalibrate, 0, reinterpret_cast<tg::PtrWord>("CALLPT3"), 0, 0};
    EXPECT_EQ(job.drv.Query(reinterpret_cast<tg::PtrWord>(&request), DQ_PRINTER_REQUEST), 1);
    EXPECT_EQ(job.sink->port, "LPT3");
    EXPECT_EQ(job.Take(), "~JC");
    // An unknown kind is answered with 0 and must leave the port without a byte.
    request.kind = 3;
    EXPECT_EQ(job.drv.Query(reinterpret_cast<tg::PtrWord>(&request), DQ_PRINTER_REQUEST), 0);
    EXPECT_EQ(job.Take(), "");
}

TEST(KorminService, ClockSetAfterYes) {
    kormin_test::Job job("140XI CL");
    // The clock is set outside any print job, so the port has to be named beforehand; both message
    // boxes repeat it.
    job.drv.Query(reinterpret_cast<tg::PtrWord>("LPT1"), DQ_SET_PRINTER_NAME);
    kormin_test::TestDesktop desktop;
    // Yes to the question leads to the command and then to a second box that confirms it, hence
    // two boxes in this order.
    desktop.answer = IDYES;
    job.drv.SetDesktop(&desktop);
    job.drv.SetPrinterClock(nullptr);
    const std::vector<std::string>& boxes = desktop.boxes;
    ASSERT_EQ(boxes.size(), 2u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The rest of the question is left unchecked, as is the middle of the command below, which
    // depends on the current time.
    EXPECT_EQ(boxes[0].rfind("Set clock in Zebra printer at port LPT1 ?\n", 0), 0u) << boxes[0];
    EXPECT_EQ(boxes[1], "Clock set in Zebra printer at port LPT1");
    const std::string s = job.Take();
    EXPECT_EQ(s.rfind("^XA^ST", 0), 0u) << s;
    EXPECT_EQ(s.substr(s.size() - 5), ",M^XZ") << s;
}

// The -D option turns the copy on. Each job is compared with its own file after Run has returned,
// and the different texts would show a copy that was mixed up or overwritten.
TEST(KorminService, OutputCopyHoldsEachJob) {
    const std::string dir = tgtest::TempDir("kormin_copy") + "\\";
    kormin_test::Job job("140XI -D", dir);
    std::vector<std::string> streams;
    for (int i = 0; i < 2; ++i) {
        job.Run([&] {
            RECT r{0, 0, 10, 10};
            job.drv.Text(&r, i ? "SECOND" : "FIRST", 0, 0, 301, 351, 100, 0, 400, nullptr);
        }, true);
        streams.push_back(job.Take());
        const std::string name = job.drv.copyName();
        // This must stop the test, because substr throws when it starts past the end of a short
        // name. 18 is z, six characters, a dash, six more and the four of .prn; a longer name is
        // accepted.
        ASSERT_EQ(name.size() >= 18u, true) << name;
        EXPECT_EQ(name[0], 'z');
        EXPECT_EQ(name.substr(7, 1), "-");
        EXPECT_EQ(name.substr(name.size() - 4), ".prn");
        EXPECT_EQ(ReadAll(dir + name), streams.back()) << name;
    }
    // Two jobs, two files, even within one second.
    EXPECT_EQ(FilesIn(dir, "z*.prn").size(), 2u);
}

// One combo box serves all three lists, so a fill has to replace what is there. After the 3 media
// types the print modes must give 6, not 9, and asking twice must not give 12.
TEST(KorminService, ComboBoxesAreFilledOnce) {
    kormin_test::Job job("140XI");
    HWND combo = CreateWindowA("COMBOBOX", "", CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    const std::pair<int, int> codes[] = {{DQ_FILL_MEDIA_TYPES, 3}, {DQ_FILL_PRINT_MODES, 6}, {DQ_FILL_SENSOR_TYPES, 3}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.first);
        job.drv.Query(reinterpret_cast<tg::PtrWord>(combo), c.first);
        job.drv.Query(reinterpret_cast<tg::PtrWord>(combo), c.first);
        EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), c.second);
    }
    DestroyWindow(combo);
}

namespace {
// Length of the text the encoder was handed; it stays 0 if the driver never asks for an encoding.
std::size_t g_seen = 0;
// The request has a flag in byte 0 and NUL-terminated text from byte 1. The result is written over
// the same buffer from byte 0, and the return value is 0 whether or not anything was encoded.
int WINAPI MeasuringEncoder(int code, tg::PtrWord arg) {
    if (code != DS_ENCODE_CODE128) return 0;
    unsigned char* b = reinterpret_cast<unsigned char*>(arg);
    // The length has to be taken first, since the copy below overwrites the start of the text.
    g_seen = std::strlen(reinterpret_cast<const char*>(b + 1));
    const unsigned char out[] = {241, 'A', 243, 255};
    std::memcpy(b, out, sizeof out);
    return 0;
}
}  // namespace

TEST(KorminService, Code128TextOfTheContractsFullLength) {
    // 199 characters and the flag byte: the request of the contract's size.
    kormin_test::Job job("140XI");
    job.Service(MeasuringEncoder);
    const std::string data(199, 'A');
    int answer = 0;
    // The answer is stored from inside the lambda because Run has a result of its own. A length of
    // 199 proves that the text reached the encoder uncut, with its terminator at byte 200.
    job.Run([&] {
        RECT r{0, 0, 100, 100};
        answer = job.drv.BarCode(&r, BC_CODE128, 0, 2, 100, 0, 0, data.c_str(), 0);
    });
    EXPECT_EQ(g_seen, 199u);
    EXPECT_EQ(answer, 1);
}

TEST(KorminService, PictureProgressEveryTenthOfTheRows) {
    kormin_test::Job job("140XI");
    job.Service(RecordingHost);
    const int rows = 200;
    // A monochrome row is padded to 16 bits, so 16 pixels take 2 bytes and 200 rows take 400. Set
    // bits are white.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(rows) * 2, 0xFF);
    HBITMAP bmp = CreateBitmap(16, rows, 1, 1, bits.data());
    // Calls recorded earlier would spoil the counts, so the log is emptied just before the job.
    g_calls.clear();
    job.Run([&] { job.drv.BitBlt(0, 0, bmp); }, true);
    DeleteObject(bmp);
    std::vector<tg::PtrWord> sets;
    int starts = 0, ends = 0;
    for (const auto& c : g_calls) {
        if (c.first == DS_PROGRESS_SET) sets.push_back(c.second);
        // A comparison adds 1 or 0, which makes these sums counts of the start and end calls.
        starts += c.first == DS_PROGRESS_START;
        ends += c.first == DS_PROGRESS_END;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    // A tenth of 200 rows is 20, so the reports run from 20 to 200 and the last one equals the
    // full height.
    EXPECT_EQ(sets, (std::vector<tg::PtrWord>{20, 40, 60, 80, 100, 120, 140, 160, 180, 200}));
}

TEST(KorminService, VectorFontIsMeasuredOnTheCallersContext) {
    kormin_test::Job job("140XI");
    HDC dc = CreateCompatibleDC(nullptr);
    // Absolute sizes are in tenths of a millimetre: 4 mm wide and 5 mm high.
    const int width = kFontSizeAbsolute | 40, height = kFontSizeAbsolute | 50;
    SIZE onDc{};
    job.drv.FieldCharStep(dc, 109, width, height, 0, &onDc, "WIDE TEXT", 400);
    RECT r{10, 10, 10, 60};
    job.Run([&] {
        // Text writes the measured extent back into the rectangle, so each run of the lambda
        // starts from one with no width. The final width then comes from Text alone.
        r = RECT{10, 10, 10, 60};
        job.drv.Text(&r, "WIDE TEXT", 0, 0, width, height, 109, 0, 400, dc);
    });
    DeleteDC(dc);
    EXPECT_EQ(r.right - r.left, kormin::UnitsToDots(onDc.cx, job.drv.model().dotsPer10mm));
}

TEST(KorminService, CplDownloadsTheFacesTrueTypeFile) {
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    const std::string file = std::string(system) + "\\TGKORMIN.TTF";
    {
        // The block closes the stream at its end, so all eight bytes are on disk before the driver
        // reads the file.
        std::ofstream out(file, std::ios::binary);
        out << "TTFBYTES";
    }
    // The entry maps the face to a bare file name, which the driver has to find in the system
    // directory.
    WriteProfileStringA("fonts", "Tgkormin Face (TrueType)", "tgkormin.ttf");
    kormin_test::Job job("L6020 TT");
    char request[64] = "Tgkormin Face";
    std::uint16_t style = 0;
    // The style follows the name's terminator and one more byte. The name has 13 characters, so
    // the style lies at offset 15; memcpy is used because that offset is odd.
    std::memcpy(request + std::strlen(request) + 2, &style, 2);
    EXPECT_EQ(job.drv.Query(reinterpret_cast<tg::PtrWord>(request), DQ_DOWNLOAD_FONT), 1);
    job.Run([&] {
        RECT r{0, 0, 100, 40};
        job.drv.Text(&r, "x", 0, 0, 301, 351, 0, 0, 400, nullptr);
    }, true);
    // A null value deletes the entry. Entry and file are removed once the job is over, so later
    // runs do not find them.
    WriteProfileStringA("fonts", "Tgkormin Face (TrueType)", nullptr);
    DeleteFileA(file.c_str());
    // The command gives the face name, the size in bytes and then the file's raw content: TTFBYTES
    // is 8 bytes long.
    EXPECT_NE(job.sink->bytes.find("~DTTgkormin Face,8,TTFBYTES"), std::string::npos) << job.sink->bytes;
}

namespace {

// A port that counts the blocks it is given and fails from a chosen one on.
struct CountingPort : kormin::Port {
    // Shared with the test, so the bytes can still be read after the driver has destroyed its
    // port.
    std::shared_ptr<kormin_test::Sink> sink;
    // The counter belongs to the test and must outlive the port.
    int* writes;
    int failFrom;
    bool open = false;
    CountingPort(std::shared_ptr<kormin_test::Sink> s, int* w, int f) : sink(std::move(s)), writes(w), failFrom(f) {}
    bool Open(const std::string&, const std::string&, bool) override { return open = true; }
    bool Write(const void* data, std::size_t n) override {
        // A failing call is counted too. With failFrom 5 the first four blocks are stored, and the
        // fifth is counted but leaves no bytes.
        if (++*writes >= failFrom) return false;
        sink->bytes.append(static_cast<const char*>(data), n);
        return true;
    }
    void Close() override { open = false; }
    void SetAbort() override {}
    bool IsOpen() const override { return open; }
};

// Plays the host's part for a whole job: two passes with the same fields for each label, a third
// pass query to finish it, and NextLabel only between labels. It returns what EndPrintLabel
// reports, which is 0 if a write failed.
int LabelsThrough(kormin::PortFactory factory, int labels) {
    kormin::Driver drv(std::move(factory));
    drv.SetDesktop(kormin_test::NoWaits());
    drv.Query(reinterpret_cast<tg::PtrWord>("140XI"), DQ_SET_OPTIONS);
    drv.StartPrintLabel("LPT1", "job", 1, 0, 0, 0, 0);
    for (int i = 0; i < labels; ++i) {
        for (int pass = 0; pass < 2; ++pass) {
            drv.Query(0, DQ_NEXT_PASS);
            // Fresh rectangles for each pass, because Text changes the one it is given and both
            // passes must draw the same label.
            RECT t{0, 0, 10, 10}, b{0, 20, 30, 40};
            drv.Text(&t, ("LABEL " + std::to_string(i)).c_str(), 0, 0, 301, 351, 102, 0, 400, nullptr);
            drv.Rectangle(&b, 2);
        }
        drv.Query(0, DQ_NEXT_PASS);
        if (i + 1 < labels) drv.NextLabel();
    }
    return drv.EndPrintLabel(0);
}

}  // namespace

TEST(KorminService, BufferedStreamIsTheSameInFewBlocks) {
    auto direct = std::make_shared<kormin_test::Sink>();
    auto buffered = std::make_shared<kormin_test::Sink>();
    int directWrites = 0, bufferedWrites = 0;
    // The limit of 1 << 30 is never reached, so this port does not fail.
    EXPECT_EQ(LabelsThrough([&] { return std::make_unique<CountingPort>(direct, &directWrites, 1 << 30); }, 50), 1);
    EXPECT_EQ(LabelsThrough([&] {
        return std::make_unique<kormin::BufferedPort>(
            std::make_unique<CountingPort>(buffered, &bufferedWrites, 1 << 30));
    }, 50), 1);
    EXPECT_EQ(buffered->bytes, direct->bytes);
    // 50 labels make 50 blocks, which leaves two for anything sent outside them.
    EXPECT_LE(bufferedWrites, 52) << "a block per label at most";
    EXPECT_GT(directWrites, 10 * bufferedWrites);
}

TEST(KorminService, BufferedPortFailingMidJobFailsTheJob) {
    auto sink = std::make_shared<kormin_test::Sink>();
    int writes = 0;
    EXPECT_EQ(LabelsThrough([&] {
        // Twenty labels need far more than five blocks, so the failure falls in the middle of the
        // job.
        return std::make_unique<kormin::BufferedPort>(std::make_unique<CountingPort>(sink, &writes, 5));
    }, 20), 0);
    EXPECT_EQ(writes, 5) << "nothing more is tried after the failed block";
}

// On a buffering port the writer holds each label and hands it over whole:
// one write per label, and the output copy gets the same bytes.
TEST(KorminService, HeldLabelGoesOutInOneWriteAndIsCopied) {
    const std::string dir = tgtest::TempDir("kormin_held") + "\\";
    auto sink = std::make_shared<kormin_test::Sink>();
    int writes = 0;
    kormin::Driver drv([&] {
        return std::make_unique<kormin::BufferedPort>(std::make_unique<CountingPort>(sink, &writes, 1 << 30));
    }, "LKORMIN", dir);
    drv.SetDesktop(kormin_test::NoWaits());
    drv.Query(reinterpret_cast<tg::PtrWord>("140XI -D"), DQ_SET_OPTIONS);
    ASSERT_EQ(drv.StartPrintLabel("LPT1", "job", 1, 0, 0, 0, 0), 1);
    for (int i = 0; i < 3; ++i) {
        for (int pass = 0; pass < 2; ++pass) {
            drv.Query(0, DQ_NEXT_PASS);
            RECT t{0, 0, 10, 10}, b{0, 20, 30, 40};
            drv.Text(&t, ("LABEL " + std::to_string(i)).c_str(), 0, 0, 301, 351, 102, 0, 400, nullptr);
            // The number makes each label's text unique, so earlier labels already in the sink
            // cannot match.
            EXPECT_EQ(sink->bytes.find("LABEL " + std::to_string(i)), std::string::npos) << "held until the label ends";
            drv.Rectangle(&b, 2);
        }
        drv.Query(0, DQ_NEXT_PASS);
        // Counted after the closing pass query, so the single write must come from NextLabel or,
        // for the last label, from EndPrintLabel.
        const int before = writes;
        if (i < 2) drv.NextLabel();
        else EXPECT_EQ(drv.EndPrintLabel(0), 1);
        EXPECT_EQ(writes, before + 1) << i;
        EXPECT_NE(sink->bytes.find("^FDLABEL " + std::to_string(i) + "^FS"), std::string::npos) << i;
    }
    // Read only after the job has ended; the copy must match everything the port received, not
    // just the labels.
    EXPECT_EQ(ReadAll(dir + drv.copyName()), sink->bytes);
}
