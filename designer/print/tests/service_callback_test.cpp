/*
 * Each test calls the service entry of the recording test driver, which passes the code and
 * argument on to the host's callback, so a request takes the same path as one from a real driver.
 * The answers come from a fake host whose members the tests set beforehand and whose call log they
 * read afterwards. Requests that go on to the driver are checked in the driver's own log instead.
 * Several codes write their result over the caller's record, so the tests also check which bytes
 * stay untouched.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "driver_log.h"

using namespace tgprint;
using drvtest::CountLinesWith;

namespace {

// The recording driver calls the host's callback as a real driver does.
class ServiceCallback : public drvtest::DriverTest {
protected:
    // The host goes in before the driver is loaded, and the entry can be looked up only once the
    // load has bound a module. The fatal asserts stop a test from calling through a null pointer.
    void SetUp() override {
        drvtest::DriverTest::SetUp();
        SetPrintHost(&host);
        ASSERT_EQ(LoadPrinterDriverByName("TESTPIO"), 1);
        service = reinterpret_cast<decltype(service)>(
            reinterpret_cast<void*>(GetProcAddress(Binding().module, "TestDrv_Service")));
        ASSERT_NE(service, nullptr);
    }
    int Call(int code, tg::PtrWord arg = 0) { return service(code, arg); }
    // Takes records and strings by address. A plain 0 or a missing argument picks the integer
    // overload instead, which is how the tests send a null record.
    template <class T> int Call(int code, T* p) { return service(code, reinterpret_cast<tg::PtrWord>(p)); }

    drvtest::FakeHost host;
    int(WINAPI* service)(int, tg::PtrWord) = nullptr;
};

}  // namespace

// The colour set beforehand serves one draw only: the first draw gets 0x0000FF, the second gets 0
// and not the request's own colour. A null request answers 0 without reaching the host, so the
// draw count stays at 2.
TEST_F(ServiceCallback, BarcodeColourIsOneShot) {
    RECT r{0, 0, 100, 50};
    BarcodeDrawRequest req{};
    req.rect = reinterpret_cast<tg::PtrWord>(&r);
    req.type = 104;
    req.data = reinterpret_cast<tg::PtrWord>("12345");
    req.color = 0x00ABCDEF;  // ignored
    EXPECT_EQ(Call(DS_BARCODE_COLOR, 0x0000FF), 1);
    EXPECT_EQ(Call(DS_DRAW_BARCODE, &req), 1);
    EXPECT_EQ(host.lastDraw.color, 0x0000FFu);
    EXPECT_EQ(host.lastDraw.rect, req.rect);
    EXPECT_EQ(host.lastDraw.type, 104u);
    host.drawResult = 0;
    EXPECT_EQ(Call(DS_DRAW_BARCODE, &req), 0);
    EXPECT_EQ(host.lastDraw.color, 0u);
    EXPECT_EQ(req.color, 0x00ABCDEFu) << "the driver's request is not written";
    EXPECT_EQ(Call(DS_DRAW_BARCODE), 0);
    EXPECT_EQ(host.drawCount, 2);
}

TEST_F(ServiceCallback, BarcodeMeasuresAndCheckDigit) {
    BarcodeLengthRequest len{};
    len.type = 108;
    len.ratio = 25;
    len.data = "ABC";
    EXPECT_EQ(Call(DS_BARCODE_LENGTH, &len), 1105);
    EXPECT_EQ(Call(DS_BARCODE_LENGTH), 0);
    // Worked by the UPC-E rule: 0123456 expands to 01234500006, and 3*(0+2+4+0+0+6) + (1+3+5+0+0)
    // = 45, so 5 brings the sum to 50.
    EXPECT_EQ(Call(DS_UPCE_CHECK_DIGIT, "0123456"), 5);
    EXPECT_EQ(Call(DS_UPCE_CHECK_DIGIT), 0);
}

TEST_F(ServiceCallback, DateCodesExpandInPlaceWithinTheBuffer) {
    char text[kDsDateTextBuffer] = "Best before <date>";
    EXPECT_EQ(Call(DS_EXPAND_DATE_CODES, text), 0) << "no macro";
    EXPECT_STREQ(text, "Best before <date>");
    host.expandTo = "Best before 24.12.2026";
    EXPECT_EQ(Call(DS_EXPAND_DATE_CODES, text), 1);
    EXPECT_STREQ(text, "Best before 24.12.2026");
    // As many characters as the buffer has bytes leave no room for the NUL, so the expansion is
    // refused whole and the earlier text stays.
    host.expandTo = std::string(kDsDateTextBuffer, 'x');
    EXPECT_EQ(Call(DS_EXPAND_DATE_CODES, text), 0) << "too long for the buffer";
    EXPECT_STREQ(text, "Best before 24.12.2026");
}

TEST_F(ServiceCallback, Code128IsEncodedOverTheRequest) {
    // Byte 0 is a flag and the text starts at byte 1, but the encoded result is written from byte
    // 0, over both. A flag of 1 reaches the host as fnc1.
    std::uint8_t req[kDsCode128Request] = {0};
    std::strcpy(reinterpret_cast<char*>(req + 1), "12345678");
    EXPECT_EQ(Call(DS_ENCODE_CODE128, req), 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"EncodeCode128 12345678"});
    EXPECT_EQ(std::string(reinterpret_cast<char*>(req), 7), host.code128Result);

    req[0] = 1;
    std::memset(req + 1, '7', sizeof req - 1);  // no NUL: 199 characters are read
    host.calls.clear();
    host.code128Result = std::string(300, '\x01');  // does not fit
    // The answer is 0 here as it is on success; only the bytes F3 FF at the start of the record
    // tell that the result did not fit.
    EXPECT_EQ(Call(DS_ENCODE_CODE128, req), 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"EncodeCode128 " + std::string(199, '7') + " fnc1"});
    EXPECT_EQ(req[0], 0xF3);
    EXPECT_EQ(req[1], 0xFF);
}

// Unlike Code 128, the return value reports failure here, and the caller's text is then left as it
// was.
TEST_F(ServiceCallback, Code93AnswersZeroWhenEncodingFails) {
    char text[kDsTextBuffer] = "CODE93";
    EXPECT_EQ(Call(DS_ENCODE_CODE93, text), 1);
    EXPECT_STREQ(text, "internal93");
    std::strcpy(text, "bad\x01");
    host.code93Ok = false;
    EXPECT_EQ(Call(DS_ENCODE_CODE93, text), 0);
    EXPECT_STREQ(text, "bad\x01");
    host.code93Ok = true;
    host.code93Result = std::string(kDsTextBuffer, 'w');
    EXPECT_EQ(Call(DS_ENCODE_CODE93, text), 0) << "too long for the buffer";
    EXPECT_STREQ(text, "bad\x01");
}

TEST_F(ServiceCallback, DateCodeInfoGoesToTheDriver) {
    EXPECT_EQ(Call(DS_DATE_CODE_INFO, "no dates"), 0);
    EXPECT_EQ(CountLinesWith({"DQ_SET_DATE_INFO"}), 0);
    host.hasDateCode = true;
    EXPECT_EQ(Call(DS_DATE_CODE_INFO, "<dd>.<mm>"), 1);
    EXPECT_EQ(CountLinesWith({"code=46 DQ_SET_DATE_INFO", "data=a0a1a2a3a4a5a6a7a8a9"}), 1);
}

TEST_F(ServiceCallback, ProgressCancelAndFlags) {
    EXPECT_EQ(Call(DS_PROGRESS_START, 300), 1);
    EXPECT_EQ(Call(DS_PROGRESS_SET, 30), 1);
    // The argument of the end code is dropped: 99 does not show up in the host's log.
    EXPECT_EQ(Call(DS_PROGRESS_END, 99), 1);
    EXPECT_EQ(Call(DS_JOB_CANCELLED, 0), 1);
    EXPECT_EQ(Call(DS_JOB_CANCELLED, 1), 1);
    EXPECT_EQ(Call(DS_CLEAR_FLAGS), 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"DriverProgressStart 300", "DriverProgressSet 30",
                                                    "DriverProgressStop", "JobCancelled 0", "JobCancelled 1",
                                                    "ClearCancelFlags"}));
}

TEST_F(ServiceCallback, LanguageCharacters) {
    EXPECT_EQ(Call(DS_LANGUAGE_CHARS), 0x4544);
    // The literal is split because a hex escape takes every hex digit that follows, and the A
    // would be read as part of it.
    host.language = "\xE9" "A.LAN";  // signed bytes
    // The first character is added as a signed value to 256 times the second: 65 * 256 - 23 =
    // 16617, so a negative one borrows from the high byte.
    EXPECT_EQ(Call(DS_LANGUAGE_CHARS), 'A' * 256 + static_cast<signed char>('\xE9'));
    host.language.clear();
    EXPECT_EQ(Call(DS_LANGUAGE_CHARS), 0);
}

TEST_F(ServiceCallback, DateRulesShiftsNamesAndDayCodes) {
    std::int32_t rule[4] = {};
    EXPECT_EQ(Call(DS_DATE_CHANGE, rule), 1);
    EXPECT_EQ(rule[0], 6);
    EXPECT_EQ(rule[3], 5);
    DriverShiftTable shifts{};
    EXPECT_EQ(Call(DS_SHIFT_TABLE, &shifts), 1);
    EXPECT_EQ(shifts.count, 2);
    EXPECT_EQ(std::string(shifts.shifts[1].code, 8), "LATESHFT");
    DriverNameRecord names{};
    std::memset(names.names, '#', sizeof names.names);
    // Selector 0 asks for day names, 1 for month names; the # filling shows how far the callback
    // writes.
    names.selector = 0;
    EXPECT_EQ(Call(DS_DAY_NAMES, &names), 1);
    EXPECT_STREQ(names.names[6], "Day7");
    EXPECT_EQ(names.names[7][0], '#') << "seven day names only";
    names.selector = 1;
    EXPECT_EQ(Call(DS_DAY_NAMES, &names), 1);
    EXPECT_STREQ(names.names[11], "Month12");
    char codes[9];
    std::memset(codes, '#', sizeof codes);
    EXPECT_EQ(Call(DS_DAY_CODE, codes), 1);
    // Seven codes and a NUL take eight bytes; the ninth must keep its filling.
    EXPECT_EQ(std::string(codes, 9), std::string("ABCDEFG\0#", 9));
    for (int code : {DS_DATE_CHANGE, DS_SHIFT_TABLE, DS_DAY_NAMES, DS_DAY_CODE, DS_MATCH_NAMES, DS_QR_SPLIT})
        EXPECT_EQ(Call(code), 0) << "null record, code " << code;
}

TEST_F(ServiceCallback, VariableGraphicsQrSplitAndFormatCharacters) {
    EXPECT_EQ(Call(DS_VARIABLE_GRAPHICS), 1);
    host.variableGraphics = true;
    EXPECT_EQ(Call(DS_VARIABLE_GRAPHICS), 2);
    int qr = 41;
    EXPECT_EQ(Call(DS_QR_SPLIT, &qr), 42);
    // The format character travels in the high word, the character to test in the low word. Here ^
    // accepts a digit but no letter.
    EXPECT_EQ(Call(DS_FORMAT_CHAR_MATCH, ('^' << 16) | '7'), 1);
    EXPECT_EQ(Call(DS_FORMAT_CHAR_MATCH, ('^' << 16) | 'x'), 0);
    EXPECT_EQ(Call(DS_FORMAT_CHAR_MATCH, ('_' << 16) | '7'), 0);
    EXPECT_EQ(Call(DS_DECIMAL_DIGIT_CHAR), static_cast<signed char>('\xA7'));
}

TEST_F(ServiceCallback, MatchNamesListsPortsOfConfiguredDrivers) {
    host.slots = {{"ZPL", "COM1:"}, {"", "LPT1"}, {"epl", "ip:10.0.0.5:9100"}, {"ZPL", ""},
                  {"Zpl", std::string(150, 'P')}};
    std::vector<char> buf(kDsMatchNamesOutput, '#');
    buf[0] = '\0';
    // An empty name list asks for every driver. The slot without a driver name and the one without
    // a port are skipped, which leaves three; the 150-character port is cut to 100. Each port ends
    // in a NUL, and one more NUL closes the list.
    EXPECT_EQ(Call(DS_MATCH_NAMES, buf.data()), 3);
    std::string expect = std::string("COM1:\0ip:10.0.0.5:9100\0", 23) + std::string(100, 'P') + std::string("\0\0", 2);
    EXPECT_EQ(std::string(buf.data(), expect.size()), expect);

    // Names come in as NUL-terminated strings closed by an empty one, and the ports are written
    // over them. Case is ignored, so zpl finds both the ZPL and the Zpl slot, while VOSTEL finds
    // none.
    std::memcpy(buf.data(), "zpl\0VOSTEL\0\0", 12);
    EXPECT_EQ(Call(DS_MATCH_NAMES, buf.data()), 2);
    EXPECT_EQ(std::string(buf.data(), 7), std::string("COM1:\0P", 7));

    std::memcpy(buf.data(), "NONE\0\0", 6);
    std::memset(buf.data() + 6, '#', 10);
    EXPECT_EQ(Call(DS_MATCH_NAMES, buf.data()), 0);
    EXPECT_EQ(buf[0], '\0');
}

TEST_F(ServiceCallback, UnknownCodesAnswerZero) {
    for (int code : {23, 24, 100, 255, -1}) EXPECT_EQ(Call(code, 1), 0) << code;
    // The log has not been cleared since the fixture was set up, so this also holds loading the
    // driver to making no logged host call.
    EXPECT_TRUE(host.calls.empty());
}
