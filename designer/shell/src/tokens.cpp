// The word splitter and the command-line options.
#include "tg_tokens.h"

#include <cstring>
#include <string>

#include "tg_app_state.h"
#include "tg_settings.h"
#include "tg_utils.h"

namespace tg {
namespace {

// Reads one quoted word into a string; returns where scanning stopped.
const char* ReadQuoted(std::string& out, const char* p) {
    for (;;) {
        char c = *p;
        if (c == 0) return p;
        if (c == '"') return p + 1;
        if (c != '\\') {
            out += c;
            ++p;
            continue;
        }
        char n = p[1];
        switch (n) {
        case 0:
            out += '\\';
            return p + 1;
        case '"': out += '"'; p += 2; break;
        case '\\': out += '\\'; p += 2; break;
        case 'n': out += '\n'; p += 2; break;
        case 'r': out += '\r'; p += 2; break;
        case 't': out += '\t'; p += 2; break;
        case 'x': {
            std::uint8_t b;
            if (p[2] && ParseHexByte(p + 2, &b)) {
                out += static_cast<char>(b);
                p += 4;
            } else {
                p += 2;   // a bad escape drops the backslash and the "x"
            }
            break;
        }
        default:
            out += '\\';
            out += n;
            p += 2;
            break;
        }
    }
}

const char* NextWord(std::string& out, const char* text, char stop) {
    out.clear();
    const char* p = text;
    while (*p == ' ') ++p;
    if (*p == '"') return ReadQuoted(out, p + 1);
    while (*p && *p != ' ' && *p != '=' && (stop == 0 || *p != stop)) out += *p++;
    return p;
}

}  // namespace

const char* ReadQuotedWord(std::size_t* outLen, char* out, const char* text) {
    std::string w;
    const char* r = ReadQuoted(w, text);
    std::memcpy(out, w.data(), w.size());
    *outLen = w.size();
    return r;
}

const char* GetNextTokenEx(char* out, const char* text, char stop) {
    std::string w;
    const char* r = NextWord(w, text, stop);
    std::memcpy(out, w.c_str(), w.size() + 1);
    return r;
}

const char* GetNextToken(char* out, const char* text) { return GetNextTokenEx(out, text, 0); }

const char* GetNextTokenN(char* out, std::size_t outSize, const char* text, char stop) {
    std::string w;
    const char* r = NextWord(w, text, stop);
    if (outSize == 0) return r;
    std::size_t n = w.size() < outSize - 1 ? w.size() : outSize - 1;
    std::memcpy(out, w.data(), n);
    out[n] = 0;
    return r;
}

void ApplyCommandLineOptions(const char* line) {
    AppState& app = App();
    OptionsRecord& opt = Options();
    char word[80];
    const char* p = line ? line : "";
    for (;;) {
        p = GetNextTokenN(word, sizeof word, p, 0);
        if (word[0] == 0) break;
        if (word[0] != '-') continue;
        char a = static_cast<char>(ToUpperChar(static_cast<unsigned char>(word[1])));
        char b = word[1] ? static_cast<char>(ToUpperChar(static_cast<unsigned char>(word[2]))) : 0;
        switch (a) {
        case 'C':
            if (b == 'E') {
                app.endOfJob = 1;
            } else if (b == 'O') {
                app.newLabelsContinuous = 1;
            } else {
                app.print.cutAfterEach = 1;
                app.print.cutAfterNumber = 1;
            }
            break;
        case 'E': Shell().startEditMode = 1; break;
        case 'I': opt.startMinimised = 1; break;
        case 'L': app.placeWindow = 1; break;
        case 'M': opt.startMaximised = 1; break;
        case 'P': opt.startPrintMode = 1; break;
        case 'U':
            if (b == 'I') app.unit = kUnitInch;
            if (b == 'M') app.unit = kUnitMillimetre;
            break;
        case 'V':
            switch (b) {
            case 'A': app.savedViewMode = kViewWholeLabel; break;
            case 'B': app.savedShowFieldBorder = 1; break;
            case 'C': app.savedShowCoordinates = 1; break;
            case 'F': app.savedShowFieldStatus = 1; break;
            case 'L': app.savedShowCrossHair = 1; break;
            case 'R': app.savedShowRuler = 1; break;
            case 'T': ToolsBridge().commandToolbarShown = 1; break;
            case 'V': Toolbars().viewToolbar = 1; break;
            default: break;
            }
            break;
        default: break;
        }
    }
}

}  // namespace tg
