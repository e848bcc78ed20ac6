// The job around the fields: set-up, passes, label ends and quantities.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "zpl_driver.h"

namespace kormin {
namespace {

void PumpWait(int ms) {
    DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    for (;;) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        DWORD now = GetTickCount();
        if (static_cast<int>(end - now) <= 0) break;
        Sleep(10);
    }
}

bool IsLocalPortName(const std::string& p) {
    if (p.size() != 4) return false;
    std::string u = p;
    for (char& c : u) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return (u.compare(0, 3, "COM") == 0 || u.compare(0, 3, "LPT") == 0) && u[3] >= '1' && u[3] <= '4';
}

}  // namespace

Driver::Driver(PortFactory factory, std::string moduleBase, std::string moduleDir)
    : wait(PumpWait), factory_(std::move(factory)), moduleBase_(std::move(moduleBase)),
      moduleDir_(std::move(moduleDir)) {
    ParseModelOptions("", moduleBase_, cfg_);
    Derive();
    fmtPrefix_ = cfg_.formatPrefix;
    cmdPrefix_ = cfg_.commandPrefix;
}

bool Driver::Put(const std::string& bytes) {
    if (writeFailed_ || !port_ || !port_->IsOpen()) return false;
    if (!port_->Write(bytes.data(), bytes.size())) {
        writeFailed_ = true;
        return false;
    }
    return true;
}

bool Driver::BeginFormat() {
    if (formatOpen_) return true;
    bool ok = cfg_.binaryShortcuts ? Put("\x02") : Fmt("XA");
    if (ok) formatOpen_ = true;
    return ok;
}

bool Driver::EndFormat() {
    if (!formatOpen_) return true;
    formatOpen_ = false;
    return cfg_.binaryShortcuts ? Put("\x03") : Fmt("XZ");
}

bool Driver::FieldEnd() {
    return (cfg_.binaryShortcuts ? Put("\x0F") : Fmt("FS")) && Put("\r\n");
}

void Driver::Service(int code, tg::PtrWord arg) const {
    if (service_) service_(code, arg);
}

bool Driver::OpenChannel() {
    if (port_ && port_->IsOpen() && !fullSetup_) return true;
    if (!port_) {
        port_ = factory_ ? factory_() : nullptr;
        if (!port_) return false;
        port_->SetKeepOpen(keepOpen_);
        port_->SetStatusCallback(service_);
    }
    if (port_->IsOpen()) port_->Close();
    return port_->Open(portName_, document_, fullSetup_);
}

void Driver::CloseChannel() {
    if (port_ && port_->IsOpen()) {
        if (IsOldModel() && !remotePort_ && portName_.size() == 4 &&
            (portName_[0] == 'C' || portName_[0] == 'c'))
            wait(2000);
        port_->Close();
    }
    writeFailed_ = false;
    formatOpen_ = false;
}

void Driver::SendExtraFile() {
    if (extraFile_.empty()) return;
    std::ifstream in(extraFile_, std::ios::binary);
    char block[512];
    while (in) {
        in.read(block, sizeof block);
        std::streamsize n = in.gcount();
        if (n <= 0 || !Put(std::string(block, static_cast<size_t>(n)))) break;
    }
}

bool Driver::Quantity(int copies, int pause, char callerOverride) {
    if (cfg_.hasPauseOverride) pause = cfg_.pauseOverride;
    int replicates = serialPrinted_ ? replicates_ : 0;
    char over = cfg_.quantityOverride ? cfg_.quantityOverride : callerOverride;
    char buf[96];
    std::snprintf(buf, sizeof buf, "PQ%d,%d,%d,%c", copies, pause, replicates, over);
    return Fmt(buf);
}

bool Driver::RestorePrefixes() {
    bool fmt = fmtPrefix_ != cfg_.formatPrefix, cmd = cmdPrefix_ != cfg_.commandPrefix;
    taken_.clear();
    if (!fmt && !cmd) return true;
    bool ok = BeginFormat();
    if (fmt) {
        ok = ok && Fmt(std::string("CC") + cfg_.formatPrefix);
        fmtPrefix_ = cfg_.formatPrefix;
    }
    if (cmd) {
        ok = ok && Fmt(std::string("CT") + cfg_.commandPrefix);
        cmdPrefix_ = cfg_.commandPrefix;
    }
    return EndFormat() && ok;
}

int Driver::StartPrintLabel(const char* port, const char* document, int copies, int charset, int speed,
                            int density, int pauseCount) {
    jobOpen_ = true;
    bitmapsJob_ = bitmapsLabel_ = 0;
    pass_ = 0;
    serialPrinted_ = false;
    fieldPrinted_ = false;
    if (fullSetup_) writeFailed_ = false;
    if (writeFailed_) return 0;
    copies_ = copies;
    pause_ = static_cast<unsigned short>(copies < pauseCount ? copies : pauseCount);
    charset_ = charset;
    portName_ = port ? port : "";
    document_ = document ? document : "";
    remotePort_ = !IsLocalPortName(portName_);
    if (!OpenChannel()) return 0;
    fmtPrefix_ = cfg_.formatPrefix;
    cmdPrefix_ = cfg_.commandPrefix;
    formatOpen_ = false;
    if (cfg_.extraFileFirst) SendExtraFile();

    bool ok = true;
    const bool zpl2 = cfg_.zpl2;
    auto localWait = [&](int ms) {
        if (IsOldModel() && !remotePort_) wait(ms);
    };
    if (IsHerma()) {
        ok = ok && Cmd("JX");
        wait(1000);
        ok = ok && BeginFormat() && Fmt("PT15");
        if (cfg_.resetBeforeLabel) {
            ok = ok && Fmt("PS") && EndFormat();
            wait(5000);
            ok = ok && BeginFormat() && Fmt("IDR:*.*");
        }
        ok = ok && EndFormat();
    }
    if (IsCpl()) ok = ok && Fmt(fullSetup_ ? "MCY" : "MCN");
    if (cfg_.resetBeforeLabel) {
        ok = ok && Cmd("JP");
        port_->Close();
        wait(2000);
        if (!port_->Open(portName_, document_, fullSetup_)) {
            CloseChannel();
            return 0;
        }
        if (!IsHerma()) {
            ok = ok && Cmd("PS");
            localWait(500);
            ok = ok && BeginFormat() && Cmd("EF") && Cmd("EG") && EndFormat();
            localWait(1500);
        }
        fullSetup_ = true;
    }
    if (zpl2 || IsHerma() || IsOldModel()) {
        ok = ok && BeginFormat() && Fmt(inverted_ ? "POI" : "PON") && EndFormat();
    }
    if (IsHerma()) {
        ok = ok && BeginFormat() && Fmt("PRB") && Fmt("MMR") && EndFormat();
    } else if (zpl2) {
        ok = ok && BeginFormat() && Fmt("SZ2");
        char media = mediaType_ == 1 ? 'T' : mediaType_ == 2 ? 'D' : 0;
        if (cfg_.mediaTypeLetter) media = cfg_.mediaTypeLetter;
        if (media) ok = ok && Fmt(std::string("MT") + media);
        int modes = PrintModeCount(cfg_);
        char letter = 0;
        int n = printMode_;
        if (n && n <= modes) {
            if (pause_ == 0 && n == 4) n = 1;
            letter = n == 2 ? 'R' : n == 3 ? 'P' : n == 4 ? 'C' : (n == 5 && IsHerma()) ? 'R' : 'T';
            if (cfg_.backfeedOnCut && (pause_ || n == 5) && !IsHerma()) ok = ok && Fmt("XB");
        }
        if (cfg_.printModeLetter) letter = cfg_.printModeLetter;
        if (letter) ok = ok && Fmt(std::string("MM") + letter);
        ok = ok && EndFormat();
    }
    if (cfg_.model == 139 && fullSetup_) ok = ok && Put("~EG");
    bool doubleSpeed = false;
    if (cfg_.t312m) {
        ok = ok && BeginFormat() && Fmt(std::string("SK") + (cfg_.he ? 'Y' : 'N')) && EndFormat();
        doubleSpeed = cfg_.he && !cfg_.hs;
    }
    char buf[64];
    if (speed && speed <= model_.maxSpeed) {
        if (zpl2) std::snprintf(buf, sizeof buf, "PR%d", (speed + 1) * (doubleSpeed ? 2 : 1));
        else std::snprintf(buf, sizeof buf, "PR%c", static_cast<char>(64 + speed));
        ok = ok && BeginFormat() && Fmt(buf) && EndFormat();
    }
    if (density && density <= model_.maxDensity) {
        int g = (model_.maxDensity + 1) / 2;
        if (density >= g) std::snprintf(buf, sizeof buf, "MD%d", density - g);
        else std::snprintf(buf, sizeof buf, "MD-%d", g - density);
        ok = ok && BeginFormat() && Fmt(buf) && EndFormat();
    }
    if (!ok) {
        CloseChannel();
        return 0;
    }
    if (fullSetup_) {
        ok = BeginFormat();
        if (!IsHerma()) ok = ok && Fmt("IA6");
        const int m = cfg_.model;
        const bool tracked = zpl2 || m == 106 || m == 107 || m == 108 || m == 160;
        if (IsCpl()) {
            std::snprintf(buf, sizeof buf, "LL%d", labelLength_);
            ok = ok && Fmt(buf);
        } else if (ContinuousStock()) {
            if (tracked) ok = ok && Fmt("MNN");
            if (cfg_.trueType) ok = ok && Fmt("COY,300");
            std::snprintf(buf, sizeof buf, "LL%d", labelLength_);
            ok = ok && Fmt(buf);
        } else if (tracked) {
            if (tracking_ == 1) ok = ok && Fmt("MNM");
            else if (tracking_ == 0) ok = ok && Fmt("MNY");
        }
        ok = ok && EndFormat();
        if (!IsHerma()) {
            std::snprintf(buf, sizeof buf, "CI%d", charset_);
            ok = ok && BeginFormat() && Fmt(buf) && EndFormat();
        }
        if (!ok) return 0;
    }
    if (!cfg_.extraFileFirst) SendExtraFile();
    return 1;
}

std::intptr_t Driver::NextPassQuery() {
    ++pass_;
    bitmapsLabel_ = 0;
    if (pass_ == 1) return 1;
    if (pass_ == 2) {
        if (newFmt_ || newCmd_) {
            BeginFormat();
            if (newFmt_ && newFmt_ != fmtPrefix_) {
                Fmt(std::string("CC") + newFmt_);
                fmtPrefix_ = newFmt_;
            }
            if (newCmd_ && newCmd_ != cmdPrefix_) {
                Fmt(std::string("CT") + newCmd_);
                cmdPrefix_ = newCmd_;
            }
            EndFormat();
            newFmt_ = newCmd_ = 0;
        }
        BeginFormat();
        return 1;
    }
    return 0;
}

int Driver::NextLabel() {
    fullSetup_ = false;
    bitmapsLabel_ = 0;
    if (IsCpl()) Fmt("MCN");
    int pause = printMode_ == 5 ? 1 : pause_;
    bool ok = false;
    if (Quantity(1, pause, pause_ ? 'Y' : 'N')) {
        EndFormat();
        RestorePrefixes();
        ok = BeginFormat();
    }
    pass_ = 0;
    return ok ? 1 : 0;
}

int Driver::EndPrintLabel(int trailer) {
    if (!fieldPrinted_) {
        pass_ = 2;
        RECT r{0, 0, 0, 0};
        Text(&r, " ", 0, 0, 301, 351, 100, 0, 400, nullptr);
    }
    if (IsCpl()) Fmt("MCY");
    int pause = pause_;
    char over = pause_ ? 'Y' : 'N';
    if (IsHerma()) {
        over = 'Y';
        pause = 0;
    }
    if (printMode_ == 5) pause = 1;
    if (cfg_.printModeLetter == 'T') pause = 1;
    bool ok = Quantity(copies_, pause, over) && EndFormat();
    if (ok) {
        const int m = cfg_.model;
        if ((m == 106 || m == 107 || m == 108 || m == 160) && !remotePort_) wait(1000);
        RestorePrefixes();
        if (trailer) {
            BeginFormat();
            pass_ = 2;
            RECT r{0, 0, 0, 0};
            Text(&r, " ", 0, 0, 301, 351, 100, 0, 400, nullptr);
            int tp = (haveJob_ && job_[36]) ? 0 : pause_;
            if (printMode_ == 5) tp = 1;
            Quantity(copies_, tp, tp ? 'Y' : 'N');
            EndFormat();
        }
    }
    // A write that failed during the job fails the job: the rest of it was
    // dropped, and the host must not count it as printed.
    const bool failed = writeFailed_;
    jobOpen_ = false;
    fullSetup_ = false;
    pass_ = 0;
    CloseChannel();
    return failed ? 0 : 1;
}

}  // namespace kormin
