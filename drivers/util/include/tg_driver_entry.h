// The entry points of a driver plug-in, in one place for every driver: the
// contract's operations as one instance offers them, the instances that
// PrnIOfunction creates, and the reading of a PrnIORecord's words. Each
// plug-in adapts its driver to DriverEntry; the exports themselves are in
// tg_driver_exports.h.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "tg_driver_contract.h"

namespace tgdrv {

// The operations of the ordinal exports, with their arguments in export
// order (16- and 8-bit arguments already cut to their width). Geometry in
// dots unless the contract says otherwise.
class DriverEntry {
public:
    virtual ~DriverEntry() = default;
    virtual int StartPrintLabel(const char* port, const char* document, int copies, int lengthDots, int widthDots,
                                int charset, int speed, int density, int pauseCut) = 0;
    virtual int EndPrintLabel(int trailer) = 0;
    virtual int NextLabel() = 0;
    virtual int BitBlt(int x, int y, HBITMAP bitmap) = 0;
    virtual int BarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
                        const char* data, tg::PtrWord extra) = 0;
    virtual int Text(RECT* rect, const char* text, int attribute, int style, int width, int height, int font,
                     int rotation, int spacing, HDC measure) = 0;
    virtual int ActualToPrinter(RECT* out, const RECT* in) = 0;
    virtual int PrinterToActual(RECT* out, const RECT* in) = 0;
    virtual int GetPrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) = 0;
    virtual int GetBarCodeWidth(int type, int ratioCode, int moduleWord, int length, const char* data) = 0;
    // third: the field rectangle, or a flag some drivers read as "human readable".
    virtual int GetBarCodeHeight(int height, int sizeWord, const RECT* third) = 0;
    virtual int FieldCharStep(HDC hdc, int font, int width, int height, int style, SIZE* out, const char* text,
                              int spacing) = 0;
    virtual HFONT FieldFont(HDC hdc, int font, int width, int height, int style, int rotation, int spacing) = 0;
    // Ordinal 35, which no host binds; 0 from a driver that has none.
    virtual int GetPrinterFontSize(SIZE* /*out*/, int /*font*/, int /*width*/, int /*height*/,
                                   const char* /*text*/) {
        return 0;
    }
    virtual int GetPrintMaxWidth() = 0;
    virtual int GetPrintMaxHeight() = 0;
    virtual int EnumFonts(char* name, int font) = 0;
    virtual std::intptr_t Query(tg::PtrWord value, int code) = 0;
    virtual int Rectangle(RECT* rect, int lineWidth) = 0;
    virtual int Line(RECT* rect, int direction, int reverse) = 0;
    // Only the Windows printer driver draws circles.
    virtual int Circle(RECT* /*rect*/, int /*lineWidth*/, int /*fill*/, int /*lineColor*/, int /*fillColor*/) {
        return 0;
    }
};

// An entry that forwards to a driver class D the operations every driver
// takes with the export's own arguments; the plug-in's entry adds the rest.
template <class D>
class ForwardingEntry : public DriverEntry {
public:
    int EndPrintLabel(int trailer) override { return d_.EndPrintLabel(trailer); }
    int NextLabel() override { return d_.NextLabel(); }
    int BitBlt(int x, int y, HBITMAP bitmap) override { return d_.BitBlt(x, y, bitmap); }
    int BarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
                const char* data, tg::PtrWord extra) override {
        return d_.BarCode(rect, type, ratio, module, height, humanReadable, rotation, data, extra);
    }
    int Text(RECT* rect, const char* text, int attribute, int style, int width, int height, int font, int rotation,
             int spacing, HDC measure) override {
        return d_.Text(rect, text, attribute, style, width, height, font, rotation, spacing, measure);
    }
    int ActualToPrinter(RECT* out, const RECT* in) override { return d_.ActualToPrinter(out, in); }
    int PrinterToActual(RECT* out, const RECT* in) override { return d_.PrinterToActual(out, in); }
    int GetPrintMaxWidth() override { return d_.PrintMaxWidth(); }
    int GetPrintMaxHeight() override { return d_.PrintMaxHeight(); }
    int EnumFonts(char* name, int font) override { return d_.EnumFonts(name, font); }
    std::intptr_t Query(tg::PtrWord value, int code) override { return d_.Query(value, code); }
    int Rectangle(RECT* rect, int lineWidth) override { return d_.Rectangle(rect, lineWidth); }

protected:
    // The driver may still be under construction: it is only kept here.
    explicit ForwardingEntry(D& driver) : d_(driver) {}
    D& d_;
};

// The entry of a driver whose operations take the short argument lists of
// the EPL and SRP drivers: GetPrintOrigin without the line count,
// GetBarCodeWidth without the data length, the third word of
// GetBarCodeHeight read as the human-readable flag, FieldFont without
// context and spacing, pLine without direction and reverse word. The
// plug-in's entry adds StartPrintLabel and FieldCharStep.
template <class D>
class ShortFormEntry : public ForwardingEntry<D> {
public:
    int GetPrintOrigin(int, int rotation, const RECT* rect, LONG* x, LONG* y) override {
        return this->d_.GetPrintOrigin(rotation, rect, x, y);
    }
    int GetBarCodeWidth(int type, int ratioCode, int moduleWord, int, const char* data) override {
        return this->d_.GetBarCodeWidth(type, ratioCode, moduleWord, data);
    }
    int GetBarCodeHeight(int height, int moduleWord, const RECT* humanReadable) override {
        return this->d_.GetBarCodeHeight(height, moduleWord, humanReadable != nullptr);
    }
    HFONT FieldFont(HDC, int font, int width, int height, int style, int rotation, int) override {
        return this->d_.FieldFont(font, width, height, style, rotation);
    }
    int Line(RECT* rect, int, int) override { return this->d_.Line(rect); }

protected:
    explicit ShortFormEntry(D& driver) : ForwardingEntry<D>(driver) {}
};

// The instances of PIO_CREATE: each is handed to the host as a
// DriverInstance block (its first word its own memory handle) and owns its
// driver until PIO_FREE.
class InstanceTable {
public:
    InstanceTable() = default;
    InstanceTable(const InstanceTable&) = delete;
    InstanceTable& operator=(const InstanceTable&) = delete;
    ~InstanceTable();
    // Stores the new block in record.instance: 1, or 0 (nothing stored)
    // without memory or without a driver.
    int Create(PrnIORecord& record, std::unique_ptr<DriverEntry> entry);
    // 1, or 0 for a null or unknown instance.
    int Free(const PrnIORecord& record);
    DriverEntry* Find(tg::PtrWord instance);

private:
    std::mutex lock_;
    std::map<tg::PtrWord, std::unique_ptr<DriverEntry>> entries_;
};

// One record's command on an instance, its words read as the ordinal export
// of the same name takes its arguments; an unknown command answers 0.
std::intptr_t PrnIODispatch(DriverEntry& entry, const PrnIORecord& record);

// PrnIOfunction's work: PIO_CREATE with a driver from newEntry, PIO_FREE,
// or the command on the instance of word 0. A null record, an unknown
// instance or an exception answers 0.
std::intptr_t PrnIOCall(PrnIORecord* record, InstanceTable& table, std::unique_ptr<DriverEntry> (*newEntry)());

}  // namespace tgdrv
