// A driver plug-in that tries the host's service callback as soon as the host
// hands it over: it asks for the Code 128 encoding of a text (with and without
// FNC1), the internal Code 93 form, the ports of the configured printers and
// the decimal digit format character, and writes each answer and the buffer
// it got back to the file named by TAGMARO_SERVICEDRV_OUT, one line each:
//   code128 fnc1=<0|1> answer=<n> bytes=<hex up to and with the end value>
//   code93 answer=<n> bytes=<hex up to the NUL>
//   match answer=<n> ports=<port>|<port>|
//   decdigit answer=<n>
//   drawbarcode answer=<n> right=<far edge> (the picture in <file>.bmp)
//   barcodelength answer=<n>
// Driven through PrnIOfunction only; every other call answers 0.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "strikod.h"
#include "tg_driver_contract.h"

namespace {

std::string OutPath() {
    char buf[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("TAGMARO_SERVICEDRV_OUT", buf, sizeof buf);
    return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

void Write(const std::string& line) {
    const std::string path = OutPath();
    if (path.empty()) return;
    HANDLE f = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
}

std::string Hex(const unsigned char* p, std::size_t n) {
    std::string s;
    char b[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}

int Call(DriverServiceCallbackFn callback, int code, void* arg) {
    return callback(code, reinterpret_cast<tg::PtrWord>(arg));
}

// DS_ENCODE_CODE128: byte 0 the FNC1 flag, the text from byte 1; the same
// buffer gets the internal string, ended by its end value.
void TryCode128(DriverServiceCallbackFn callback, const char* text, bool fnc1) {
    unsigned char request[kDsCode128Request];
    std::memset(request, 0xEE, sizeof request);
    request[0] = fnc1 ? 1 : 0;
    std::memcpy(request + 1, text, std::strlen(text) + 1);
    const int answer = Call(callback, DS_ENCODE_CODE128, request);
    std::size_t n = 0;
    while (n < sizeof request && request[n] != TGC128_INT_END) ++n;
    if (n < sizeof request) ++n;
    Write(std::string("code128 fnc1=") + (fnc1 ? "1" : "0") + " answer=" + std::to_string(answer) +
          " bytes=" + Hex(request, n));
}

void TryCode93(DriverServiceCallbackFn callback, const char* text) {
    char buffer[kDsTextBuffer] = {};
    std::memcpy(buffer, text, std::strlen(text) + 1);
    const int answer = Call(callback, DS_ENCODE_CODE93, buffer);
    Write("code93 answer=" + std::to_string(answer) +
          " bytes=" + Hex(reinterpret_cast<unsigned char*>(buffer), strnlen(buffer, sizeof buffer)));
}

// DS_MATCH_NAMES with an empty list: the ports of every configured printer.
void TryMatchNames(DriverServiceCallbackFn callback) {
    std::vector<char> io(kDsMatchNamesOutput, '#');
    io[0] = io[1] = '\0';
    const int answer = Call(callback, DS_MATCH_NAMES, io.data());
    std::string ports;
    for (const char* p = io.data(); *p && p < io.data() + io.size(); p += std::strlen(p) + 1) ports += std::string(p) + "|";
    Write("match answer=" + std::to_string(answer) + " ports=" + ports);
}

// DS_DRAW_BARCODE onto a device context of the driver's own: a Code 39
// symbol on a white 24-bit picture, written beside the answers.
constexpr int kPictureWidth = 640, kPictureHeight = 160;

void WritePicture(const std::string& path, const void* bits, int w, int h) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = -h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    const DWORD stride = static_cast<DWORD>((w * 3 + 3) & ~3);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + stride * static_cast<DWORD>(h);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD n = 0;
    WriteFile(f, &file, sizeof file, &n, nullptr);
    WriteFile(f, &info, sizeof info, &n, nullptr);
    WriteFile(f, bits, stride * static_cast<DWORD>(h), &n, nullptr);
    CloseHandle(f);
}

void TryDrawBarcode(DriverServiceCallbackFn callback) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kPictureWidth;
    info.bmiHeader.biHeight = -kPictureHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!picture || !dc) return;
    HGDIOBJ old = SelectObject(dc, picture);
    PatBlt(dc, 0, 0, kPictureWidth, kPictureHeight, WHITENESS);
    RECT rect{20, 20, kPictureWidth - 20, kPictureHeight - 20};
    char data[] = "TAGMARO-SVC";
    BarcodeDrawRequest request{};
    request.hdc = reinterpret_cast<tg::PtrWord>(dc);
    request.rect = reinterpret_cast<tg::PtrWord>(&rect);
    request.type = BC_CODE39;
    request.ratio = 30;
    request.height = kPictureHeight - 40;
    request.data = reinterpret_cast<tg::PtrWord>(data);
    const int answer = Call(callback, DS_DRAW_BARCODE, &request);
    GdiFlush();
    SelectObject(dc, old);
    WritePicture(OutPath() + ".bmp", bits, kPictureWidth, kPictureHeight);
    DeleteDC(dc);
    DeleteObject(picture);
    Write("drawbarcode answer=" + std::to_string(answer) + " right=" + std::to_string(rect.right));
}

void TryBarcodeLength(DriverServiceCallbackFn callback) {
    char data[] = "TAGMARO-SVC";
    BarcodeLengthRequest request{};
    request.type = BC_CODE39;
    request.ratio = 30;
    request.leftQuiet = request.rightQuiet = 10;
    request.data = data;
    request.moduleWidth = 3;
    Write("barcodelength answer=" + std::to_string(Call(callback, DS_BARCODE_LENGTH, &request)));
}

void TryServices(DriverServiceCallbackFn callback) {
    TryCode128(callback, "12345678", false);
    TryCode128(callback, "12345678", true);
    TryCode93(callback, "CODE93");
    TryMatchNames(callback);
    Write("decdigit answer=" + std::to_string(callback(DS_DECIMAL_DIGIT_CHAR, 0)));
    TryDrawBarcode(callback);
    TryBarcodeLength(callback);
}

std::intptr_t Query(tg::PtrWord value, int code) {
    switch (code) {
    case DQ_INIT: return 1;
    case DQ_SET_SERVICE_CALLBACK:
        if (value) TryServices(reinterpret_cast<DriverServiceCallbackFn>(value));
        return 0;
    default: return 0;
    }
}

}  // namespace

extern "C" std::intptr_t WINAPI PrnIOfunction(PrnIORecord* r) {
    if (!r) return 0;
    switch (PrnIntFromWord(r->command)) {
    case PIO_CREATE: {
        void* instance = CreateDriverInstance(sizeof(HGLOBAL));
        if (!instance) return 0;
        r->instance = reinterpret_cast<tg::PtrWord>(instance);
        return 1;
    }
    case PIO_FREE:
        FreeDriverInstance(reinterpret_cast<void*>(r->instance));
        r->instance = 0;
        return 1;
    case PIO_GET_PRINTER_NAME: return r->instance ? Query(r->args[0], PrnIntFromWord(r->args[1])) : 0;
    default: return 0;
    }
}
