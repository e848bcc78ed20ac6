// A driver plug-in as a host loads it: by its file name from the program
// directory, its entry points looked up by ordinal or by name; a picture
// for it to print, and the bytes a file port received. For tests that link
// the driver contract.
#pragma once
#include <windows.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "tg_driver_contract.h"

namespace tgtest {

class PluginLibrary {
public:
    explicit PluginLibrary(const char* file) : module(LoadLibraryA(file)) {}
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    ~PluginLibrary() {
        if (module) FreeLibrary(module);
    }
    // The entry point as a pointer of type F; null when it is not exported.
    template <typename F = FARPROC>
    F Ord(int ordinal) const {
        return Cast<F>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
    }
    template <typename F = FARPROC>
    F Named(const char* name) const {
        return Cast<F>(GetProcAddress(module, name));
    }

    // The ordinal entry points a job uses, typed as the contract declares them.
    GetPrinterNameFn Query() const { return Ord<GetPrinterNameFn>(ORD_GET_PRINTER_NAME); }
    StartPrintLabelFn Start() const { return Ord<StartPrintLabelFn>(ORD_START_PRINT_LABEL); }
    NextLabelFn Next() const { return Ord<NextLabelFn>(ORD_NEXT_LABEL); }
    EndPrintLabelFn End() const { return Ord<EndPrintLabelFn>(ORD_END_PRINT_LABEL); }
    TextFn Text() const { return Ord<TextFn>(ORD_TEXT); }
    BarCodeFn Bar() const { return Ord<BarCodeFn>(ORD_BARCODE); }
    RectangleFn Box() const { return Ord<RectangleFn>(ORD_RECTANGLE); }
    PrnIOfunctionFn PrnIO() const { return Named<PrnIOfunctionFn>("PrnIOfunction"); }

    // The same at once, in the order a job calls them.
    struct JobEntries {
        GetPrinterNameFn query;
        StartPrintLabelFn start;
        NextLabelFn next;
        EndPrintLabelFn end;
        TextFn text;
        BarCodeFn bar;
        RectangleFn box;
    };
    JobEntries Job() const { return {Query(), Start(), Next(), End(), Text(), Bar(), Box()}; }

    const HMODULE module;

private:
    template <typename F>
    static F Cast(FARPROC p) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(p));
    }
};

// A colour bitmap of the screen's format, black in its first blackColumns
// columns and white in the rest: a picture a driver must reduce to one bit.
inline HBITMAP TwoToneScreenBitmap(int width, int height, int blackColumns) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height}, black{0, 0, blackColumns, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

// An operator on a second thread who answers the first "Critical Error!"
// dialog of this process with the button, after doing what first() does;
// Device() is the port the dialog named, "" when none came within 10 s.
class CriticalErrorOperator {
public:
    explicit CriticalErrorOperator(int button, std::function<void()> first = {})
        : thread_([this, button, first] {
              for (int i = 0; i < 1000; ++i) {
                  HWND dialog = FindWindowA(nullptr, "Critical Error!");
                  if (dialog && IsWindowVisible(dialog)) {
                      char text[MAX_PATH + 16] = {};
                      GetDlgItemTextA(dialog, kDeviceText, text, sizeof text);
                      device_ = text;
                      if (first) first();
                      PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(button), 0);
                      return;
                  }
                  Sleep(10);
              }
          }) {}
    CriticalErrorOperator(const CriticalErrorOperator&) = delete;
    CriticalErrorOperator& operator=(const CriticalErrorOperator&) = delete;
    ~CriticalErrorOperator() { Join(); }
    std::string Device() {
        Join();
        return device_;
    }

private:
    static constexpr int kDeviceText = 10;  // the dialog's port text
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    std::string device_;
    std::thread thread_;
};

// The whole file; "" when it cannot be read.
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tgtest
