// The job around the fields: set-up, passes, label ends and quantities.
#include <cstdio>
#include <cstring>

#include "tg_driver_util.h"
#include "tg_pump.h"
#include "zpl_driver.h"

namespace kormin {
namespace {

// Replacement prefixes, in order of preference.
const char kPrefixCandidates[] = "#!:;<=>?_/.-+*)($";

bool IsLocalPortName(const std::string& p) {
    if (p.size() != 4) return false;
    std::string u = p;
    for (char& c : u) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return (u.compare(0, 3, "COM") == 0 || u.compare(0, 3, "LPT") == 0) && u[3] >= '1' && u[3] <= '4';
}

bool IsComPort(const std::string& p) { return p.size() == 4 && (p[0] == 'C' || p[0] == 'c'); }

}  // namespace

Driver::Driver(PortFactory factory, std::string moduleBase, std::string moduleDir)
    : out_(std::move(factory)), moduleBase_(std::move(moduleBase)), moduleDir_(std::move(moduleDir)) {
    ParseModelOptions("", moduleBase_, cfg_);
    Derive();
    out_.prefixes = Prefixes{cfg_.formatPrefix, cfg_.commandPrefix};
}

void Desktop::Wait(int ms) { tg::PumpWait(static_cast<DWORD>(ms)); }

int Desktop::Message(HWND owner, const char* text, const char* caption, UINT type) {
    return MessageBoxA(owner, text, caption, type);
}

Desktop& Desktop::System() {
    static Desktop desktop;
    return desktop;
}

// The printer must have taken what came before a wait.
void Driver::Wait(int ms) {
    out_.Flush();
    desktop_->Wait(ms);
}

bool Driver::OpenChannel() {
    if (out_.IsOpen() && !job_.fullSetup) return true;
    out_.SetCopyFolder(moduleDir_, cfg_.copyToFile);
    return out_.Open(job_.portName, job_.document, job_.fullSetup);
}

void Driver::CloseChannel() {
    if (out_.IsOpen() && cfg_.oldModel && !job_.remotePort && IsComPort(job_.portName)) Wait(2000);
    out_.Close();
}

void Driver::SendExtraFile() {
    if (job_.extraFile.empty()) return;
    tgdrv::SendFileInBlocks(job_.extraFile, tgdrv::kExtraFileBlock,
                            [&](const char* data, std::size_t n) { return out_.Put(data, n); });
}

bool Driver::Quantity(int copies, int pause, char callerOverride) {
    if (cfg_.hasPauseOverride) pause = cfg_.pauseOverride;
    const int replicates = job_.serialPrinted ? job_.replicates : 0;
    const char over = cfg_.quantityOverride ? cfg_.quantityOverride : callerOverride;
    return out_.Fmt("PQ", copies, ",", pause, ",", replicates, ",", over);
}

bool Driver::RestorePrefixes() {
    Prefixes& in = out_.prefixes;
    const bool fmt = in.format != cfg_.formatPrefix, cmd = in.command != cfg_.commandPrefix;
    ForgetPreparedFields();
    job_.prefixesChosen = false;
    if (!fmt && !cmd) return true;
    bool ok = out_.BeginFormat();
    if (fmt) {
        ok = ok && out_.Fmt("CC", cfg_.formatPrefix);
        in.format = cfg_.formatPrefix;
    }
    if (cmd) {
        ok = ok && out_.Fmt("CT", cfg_.commandPrefix);
        in.command = cfg_.commandPrefix;
    }
    return out_.EndFormat() && ok;
}

// Every field's data of the label went through pass 1: a prefix that occurs
// in any of it is replaced by one that occurs in none. When every candidate
// occurs, the prefix stays and the fields that hold it are refused.
void Driver::ChooseLabelPrefixes() {
    const ByteSet& data = job_.labelBytes;
    auto used = [&data](char c) { return data.test(static_cast<unsigned char>(c)); };
    const Prefixes current = out_.prefixes;
    std::string taken{current.format, current.command};
    auto choose = [&](char prefix) {
        if (!used(prefix)) return prefix;
        for (const char* c = kPrefixCandidates; *c; ++c) {
            if (taken.find(*c) != std::string::npos || used(*c)) continue;
            taken += *c;
            return *c;
        }
        return prefix;
    };
    job_.labelPrefixes.format = choose(current.format);
    job_.labelPrefixes.command = choose(current.command);
    job_.prefixesChosen = true;
}

int Driver::StartPrintLabel(const char* port, const char* document, int copies, int charset, int speed,
                            int density, int pauseCount) {
    job_.open = true;
    job_.bitmapsJob = job_.bitmapsLabel = 0;
    job_.pass = 0;
    job_.serialPrinted = false;
    job_.fieldPrinted = false;
    job_.refused = false;
    job_.clock = ClockLabelState{};
    ForgetPreparedFields();
    job_.prefixesChosen = false;
    if (job_.fullSetup) out_.ClearFailed();
    if (out_.failed()) return 0;
    job_.copies = copies;
    job_.pause = static_cast<unsigned short>(copies < pauseCount ? copies : pauseCount);
    job_.charset = charset;
    job_.portName = port ? port : "";
    job_.document = document ? document : "";
    job_.remotePort = !IsLocalPortName(job_.portName);
    out_.binaryShortcuts = cfg_.binaryShortcuts;
    if (!OpenChannel()) return 0;
    out_.prefixes = Prefixes{cfg_.formatPrefix, cfg_.commandPrefix};
    out_.formatOpen = false;
    if (cfg_.extraFileFirst) SendExtraFile();

    bool ok = true;
    const bool zpl2 = cfg_.zpl2;
    const bool herma = cfg_.model == kModelHerma, cpl = cfg_.model == kModelCpl;
    auto localWait = [&](int ms) {
        if (cfg_.oldModel && !job_.remotePort) Wait(ms);
    };
    if (herma) {
        ok = ok && out_.Cmd("JX");
        Wait(1000);
        ok = ok && out_.BeginFormat() && out_.Fmt("PT15");
        if (cfg_.resetBeforeLabel) {
            ok = ok && out_.Fmt("PS") && out_.EndFormat();
            Wait(5000);
            ok = ok && out_.BeginFormat() && out_.Fmt("IDR:*.*");
        }
        ok = ok && out_.EndFormat();
    }
    if (cpl) ok = ok && out_.Fmt(job_.fullSetup ? "MCY" : "MCN");
    if (cfg_.resetBeforeLabel) {
        ok = ok && out_.Cmd("JP");
        out_.Close();
        desktop_->Wait(2000);
        if (!out_.Open(job_.portName, job_.document, job_.fullSetup)) {
            CloseChannel();
            return 0;
        }
        if (!herma) {
            ok = ok && out_.Cmd("PS");
            localWait(500);
            ok = ok && out_.BeginFormat() && out_.Cmd("EF") && out_.Cmd("EG") && out_.EndFormat();
            localWait(1500);
        }
        job_.fullSetup = true;
    }
    if (zpl2 || herma || cfg_.oldModel) {
        ok = ok && out_.BeginFormat() && out_.Fmt(job_.inverted ? "POI" : "PON") && out_.EndFormat();
    }
    if (herma) {
        ok = ok && out_.BeginFormat() && out_.Fmt("PRB") && out_.Fmt("MMR") && out_.EndFormat();
    } else if (zpl2) {
        ok = ok && out_.BeginFormat() && out_.Fmt("SZ2");
        char media = job_.mediaType == 1 ? 'T' : job_.mediaType == 2 ? 'D' : 0;
        if (cfg_.mediaTypeLetter) media = cfg_.mediaTypeLetter;
        if (media) ok = ok && out_.Fmt("MT", media);
        const int modes = PrintModeCount(cfg_);
        char letter = 0;
        int n = job_.printMode;
        if (n && n <= modes) {
            if (job_.pause == 0 && n == 4) n = 1;
            letter = n == 2 ? 'R' : n == 3 ? 'P' : n == 4 ? 'C' : (n == 5 && herma) ? 'R' : 'T';
            if (cfg_.backfeedOnCut && (job_.pause || n == 5) && !herma) ok = ok && out_.Fmt("XB");
        }
        if (cfg_.printModeLetter) letter = cfg_.printModeLetter;
        if (letter) ok = ok && out_.Fmt("MM", letter);
        ok = ok && out_.EndFormat();
    }
    if (cfg_.model == kModelOld140 && job_.fullSetup) ok = ok && out_.Put("~EG");
    bool doubleSpeed = false;
    if (cfg_.t312m) {
        ok = ok && out_.BeginFormat() && out_.Fmt("SK", cfg_.he ? 'Y' : 'N') && out_.EndFormat();
        doubleSpeed = cfg_.he && !cfg_.hs;
    }
    char buf[64];
    if (speed && speed <= model_.maxSpeed) {
        if (zpl2) std::snprintf(buf, sizeof buf, "PR%d", (speed + 1) * (doubleSpeed ? 2 : 1));
        else std::snprintf(buf, sizeof buf, "PR%c", static_cast<char>(64 + speed));
        ok = ok && out_.BeginFormat() && out_.Fmt(buf) && out_.EndFormat();
    }
    if (density && density <= model_.maxDensity) {
        const int g = (model_.maxDensity + 1) / 2;
        if (density >= g) std::snprintf(buf, sizeof buf, "MD%d", density - g);
        else std::snprintf(buf, sizeof buf, "MD-%d", g - density);
        ok = ok && out_.BeginFormat() && out_.Fmt(buf) && out_.EndFormat();
    }
    if (!ok) {
        CloseChannel();
        return 0;
    }
    if (job_.fullSetup) {
        ok = out_.BeginFormat();
        if (!herma) ok = ok && out_.Fmt("IA6");
        const bool tracked = zpl2 || Is105SClass(cfg_.model);
        if (cpl) {
            std::snprintf(buf, sizeof buf, "LL%d", job_.labelLength);
            ok = ok && out_.Fmt(buf);
        } else if (job_.haveParams && job_.params.continuous) {
            if (tracked) ok = ok && out_.Fmt("MNN");
            if (cfg_.trueType) ok = ok && out_.Fmt("COY,300");
            std::snprintf(buf, sizeof buf, "LL%d", job_.labelLength);
            ok = ok && out_.Fmt(buf);
        } else if (tracked) {
            if (job_.tracking == 1) ok = ok && out_.Fmt("MNM");
            else if (job_.tracking == 0) ok = ok && out_.Fmt("MNY");
        }
        ok = ok && out_.EndFormat();
        if (!herma) {
            std::snprintf(buf, sizeof buf, "CI%d", job_.charset);
            ok = ok && out_.BeginFormat() && out_.Fmt(buf) && out_.EndFormat();
        }
        if (!ok) return 0;
    }
    if (!cfg_.extraFileFirst) SendExtraFile();
    return 1;
}

std::intptr_t Driver::NextPassQuery() {
    ++job_.pass;
    job_.bitmapsLabel = 0;
    if (job_.pass == 1) {
        ForgetPreparedFields();
        return 1;
    }
    if (job_.pass == 2) {
        job_.preparedNext = 0;
        ChooseLabelPrefixes();
        const Prefixes chosen = job_.labelPrefixes;
        Prefixes& in = out_.prefixes;
        if (chosen.format != in.format || chosen.command != in.command) {
            out_.BeginFormat();
            if (chosen.format != in.format) {
                out_.Fmt("CC", chosen.format);
                in.format = chosen.format;
            }
            if (chosen.command != in.command) {
                out_.Fmt("CT", chosen.command);
                in.command = chosen.command;
            }
            out_.EndFormat();
        }
        out_.BeginFormat();
        return 1;
    }
    return 0;
}

int Driver::NextLabel() {
    job_.fullSetup = false;
    job_.bitmapsLabel = 0;
    job_.clock = ClockLabelState{};
    if (cfg_.model == kModelCpl) out_.Fmt("MCN");
    const int pause = job_.printMode == 5 ? 1 : job_.pause;
    bool ok = false;
    if (Quantity(1, pause, job_.pause ? 'Y' : 'N')) {
        out_.EndFormat();
        out_.Flush();
        RestorePrefixes();
        ok = out_.BeginFormat();
    }
    job_.pass = 0;
    return ok ? 1 : 0;
}

int Driver::EndPrintLabel(int trailer) {
    auto blankText = [&] {
        job_.pass = 2;
        RECT r{0, 0, 0, 0};
        Text(&r, " ", 0, 0, kFontWidthBase + 1, kFontHeightBase + 1, kFirstPrinterFont, 0, kSpacingBase, nullptr);
    };
    if (!job_.fieldPrinted) blankText();
    if (cfg_.model == kModelCpl) out_.Fmt("MCY");
    int pause = job_.pause;
    char over = job_.pause ? 'Y' : 'N';
    if (cfg_.model == kModelHerma) {
        over = 'Y';
        pause = 0;
    }
    if (job_.printMode == 5) pause = 1;
    if (cfg_.printModeLetter == 'T') pause = 1;
    const bool ok = Quantity(job_.copies, pause, over) && out_.EndFormat();
    if (ok) {
        if (Is105SClass(cfg_.model) && !job_.remotePort) Wait(1000);
        RestorePrefixes();
        if (trailer) {
            out_.BeginFormat();
            blankText();
            int tp = (job_.haveParams && job_.params.cutAtEnd) ? 0 : job_.pause;
            if (job_.printMode == 5) tp = 1;
            Quantity(job_.copies, tp, tp ? 'Y' : 'N');
            out_.EndFormat();
        }
    }
    // A write that failed during the job fails the job: the rest of it was
    // dropped, and the host must not count it as printed. So does a field
    // whose data could not be sent safely.
    out_.Flush();
    const bool failed = out_.failed() || job_.refused;
    job_.open = false;
    job_.fullSetup = false;
    job_.pass = 0;
    CloseChannel();
    return failed ? 0 : 1;
}

}  // namespace kormin
