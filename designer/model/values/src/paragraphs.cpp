#include "tg_paragraphs.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "tg_charset.h"
#include "tg_text_style.h"

namespace tg {
namespace {

constexpr int kCR = '\r', kLF = '\n', kEnd = -1;
constexpr std::size_t kBytesPerLine = 4;   // room kept per output line: CR LF and slack
constexpr int kDefaultHeightIndex = 400;
constexpr int kTabStopCount = 32;
constexpr const char* kLineBreakKeepers = ",.!:;";

int g_lastTextSize = 0;

// Reads output lines from a text: a moving position and a push-back stack
// from which the next character is taken first.
class LineReader {
public:
    explicit LineReader(const std::string& text) : text_(text) {}

    struct Mark {
        std::size_t pos;
        std::vector<char> pushed;
    };
    Mark Save() const { return {pos_, pushed_}; }
    void Restore(const Mark& m) {
        pos_ = m.pos;
        pushed_ = m.pushed;
    }

    // One line of at most limit characters; none at the end of the text.
    std::optional<std::string> Read(std::size_t limit, bool join) {
        std::string line;
        bool collectedSinceBreak = false;  // with join: something came after the last break
        bool lastWasJoinedBreak = false;
        for (;;) {
            const int c = Get();
            if (c == kEnd) {
                if (line.empty()) return std::nullopt;
                return line;
            }
            if (c == kCR || c == kLF) {
                const int next = Get();
                if (next != kLF && next != kEnd) Push(static_cast<char>(next));
                if (!join) return line;
                if (!collectedSinceBreak) {
                    if (line.empty()) return line;
                    // The paragraph ends here: the next read gives its empty line.
                    Push('\n');
                    Push('\r');
                    return line;
                }
                line += ' ';
                collectedSinceBreak = false;
                lastWasJoinedBreak = true;
            } else {
                line += static_cast<char>(c);
                collectedSinceBreak = true;
                lastWasJoinedBreak = false;
            }
            if (line.size() >= limit) return Cut(line, lastWasJoinedBreak);
        }
    }

private:
    int Get() {
        if (!pushed_.empty()) {
            const char c = pushed_.back();
            pushed_.pop_back();
            return static_cast<unsigned char>(c);
        }
        return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : kEnd;
    }
    void Push(char c) { pushed_.push_back(c); }

    // A full line breaks after its last blank (dropped) or punctuation
    // (kept); what follows starts the next line. A word longer than the line
    // is cut where it is.
    std::string Cut(std::string line, bool lastWasJoinedBreak) {
        std::size_t keep = line.size();
        while (keep > 0 && line[keep - 1] != ' ' && !std::strchr(kLineBreakKeepers, line[keep - 1])) --keep;
        const bool pushedBack = keep > 0 && keep < line.size();
        if (keep > 0) {
            for (std::size_t i = line.size(); i > keep; --i) Push(line[i - 1]);
            if (line[keep - 1] == ' ') --keep;
            line.resize(keep);
        }
        // A line break right after the cut belongs to this line.
        if (!pushedBack && !lastWasJoinedBreak) {
            const int next = Get();
            if (next == kCR || next == kLF) {
                const int after = Get();
                if (after != kLF && after != kEnd) Push(static_cast<char>(after));
            } else if (next != kEnd) {
                Push(static_cast<char>(next));
            }
        }
        return line;
    }

    const std::string& text_;
    std::size_t pos_ = 0;
    std::vector<char> pushed_;
};

std::size_t LineLimit(const ParagraphOptions& o) {
    return o.wrap && o.lineLength >= 1 && o.lineLength <= kParagraphLineMax ? static_cast<std::size_t>(o.lineLength)
                                                                            : kParagraphLineMax;
}

// The block the output may fill: the text and room for each line it can
// give (every LF ends one, and with wrapping every character past the line
// length may), within the program's 32 KB.
std::size_t OutputCapacity(const std::string& text, const ParagraphOptions& o, std::size_t limit) {
    std::size_t lines = 1, column = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            column = 0;
        } else if (++column > limit && o.wrap) {
            ++lines;
        }
    }
    return std::min(text.size() + kBytesPerLine * lines, kParagraphBlockMax);
}

// Positions the reader at the first line kept after `skip` paragraph ends.
void SkipParagraphs(LineReader& reader, int skip, std::size_t limit) {
    if (skip <= 0) return;
    int ends = 0;
    bool previousHadText = true;  // an empty first line ends a paragraph too
    while (ends < skip) {
        auto line = reader.Read(limit, false);
        if (!line) return;
        if (line->empty() && previousHadText) ++ends;
        previousHadText = !line->empty();
    }
    for (;;) {
        LineReader::Mark mark = reader.Save();
        auto line = reader.Read(limit, false);
        if (!line) return;
        if (!line->empty()) {
            reader.Restore(mark);
            return;
        }
    }
}

HGLOBAL BlockOf(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 2);
    if (!block) return nullptr;
    if (char* p = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    g_lastTextSize = static_cast<int>(text.size()) + 1;
    return block;
}

ParagraphOptions OptionsOf(int skip, int count, int wrap, int whole, int lineLength, int ansi, int utf8, int cp) {
    ParagraphOptions o;
    o.skip = skip;
    o.count = count;
    o.wrap = wrap != 0;
    o.wholeParagraph = whole != 0;
    o.lineLength = lineLength;
    o.ansi = ansi != 0;
    o.utf8 = utf8 != 0;
    o.codePage = cp;
    return o;
}

// At most kParagraphFileMax bytes of the file; cut tells that there was more.
bool ReadTextFile(const std::string& path, std::string& out, bool& cut) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(f, &size) != 0;
    if (ok) {
        const auto whole = static_cast<std::uint64_t>(size.QuadPart);
        cut = whole > kParagraphFileMax;
        try {
            out.assign(static_cast<std::size_t>(std::min<std::uint64_t>(whole, kParagraphFileMax)), '\0');
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    std::size_t done = 0;
    while (ok && done < out.size()) {
        DWORD got = 0;
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 65536));
        ok = ReadFile(f, &out[done], piece, &got, nullptr) && got > 0;
        done += got;
    }
    CloseHandle(f);
    out.resize(done);
    // A NUL ends the text as the reader sees it.
    out.resize(std::strlen(out.c_str()));
    return ok || done > 0;
}

// Keeps the first n bytes of a text, stepping back off a lead byte that
// would lose its trail byte.
void CutAtCharacter(std::string& text, std::size_t n) {
    if (text.size() <= n) return;
    std::size_t keep = 0;
    while (keep < n) {
        const std::size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[keep])) ? 2 : 1;
        if (keep + step > n) break;
        keep += step;
    }
    text.resize(keep);
}

}  // namespace

ParagraphText ExtractParagraphText(const std::string& text, const ParagraphOptions& o) {
    ParagraphText result;
    const std::size_t limit = LineLimit(o);
    const std::size_t capacity = OutputCapacity(text, o, limit);
    LineReader reader(text);
    SkipParagraphs(reader, o.skip, limit);
    int completed = 0;
    bool previousHadText = false;
    while (auto line = reader.Read(limit, o.wholeParagraph)) {
        if (line->empty()) {
            if (previousHadText) {
                ++completed;
                if (o.count > 0 && completed >= o.count) break;
            }
            *line = " ";
            previousHadText = false;
        } else {
            previousHadText = true;
        }
        if (result.text.size() + line->size() + 2 > capacity) {
            result.cut = true;
            break;
        }
        result.text += *line;
        result.text += "\r\n";
    }
    if (o.utf8) {
        std::string converted;
        if (Utf8ToCodePage(result.text, o.codePage, converted)) result.text = converted;
    } else if (!o.ansi) {
        result.text = OemToAnsi(result.text);
    }
    return result;
}

bool LoadParagraphText(int flags, const std::string& fileOrText, const ParagraphOptions& options,
                       ParagraphText& out) {
    out = ParagraphText{};
    if (flags & kParagraphTextIsValue) {
        out = ExtractParagraphText(fileOrText, options);
        return true;
    }
    std::string path = fileOrText;
    if (path.empty()) return false;
    if (!HasFileExtension(path)) path += ".TXT";
    std::string text;
    bool fileCut = false;
    try {
        if (!ReadTextFile(path, text, fileCut)) return false;
        out = ExtractParagraphText(text, options);
    } catch (const std::bad_alloc&) {
        return false;
    }
    out.cut = out.cut || fileCut;
    return true;
}

HGLOBAL ExtractParagraphs(const char* text, int skip, int count, int wrap, int wholeParagraph, int lineLength,
                          int ansi, int utf8, int codePage) {
    if (!text) return nullptr;
    try {
        return BlockOf(ExtractParagraphText(
            text, OptionsOf(skip, count, wrap, wholeParagraph, lineLength, ansi, utf8, codePage)).text);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HGLOBAL LoadParagraphText(int flags, const char* fileOrText, int skip, int count, int wrap, int wholeParagraph,
                          int lineLength, int ansi, int utf8, int codePage) {
    if (!fileOrText) return nullptr;
    ParagraphText out;
    try {
        if (!LoadParagraphText(flags, fileOrText,
                               OptionsOf(skip, count, wrap, wholeParagraph, lineLength, ansi, utf8, codePage), out))
            return nullptr;
        return BlockOf(out.text);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int LastParagraphTextSize() { return g_lastTextSize; }

bool HasFileExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/:");
    const std::size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

int LoadParagraphsIntoEdit(HWND dialog, const char* path, int flags, int skip, int count, int wrap,
                           int wholeParagraph, int lineLength, int ansi, int utf8, int codePage) {
    SetDlgItemTextA(dialog, kDataEditControl, "");
    HGLOBAL block = LoadParagraphText(flags, path, skip, count, wrap, wholeParagraph, lineLength, ansi, utf8, codePage);
    if (!block) return 0;
    if (const char* p = static_cast<const char*>(GlobalLock(block))) {
        SetDlgItemTextA(dialog, kDataEditControl, p);
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return 1;
}

int CountTextLines(const char* text) {
    if (!text || !*text) return 1;
    int lines = 1;
    for (const char* p = text; *p; ++p)
        if (*p == '\n') ++lines;
    const char* last = text + std::strlen(text);
    while (last > text && last[-1] == '\r') --last;
    if (last > text && last[-1] == '\n') --lines;
    return lines;
}

int FitTextToWidth(HDC dc, char* line, int length, std::uint32_t tabStops, int fontNumber, int styleWord,
                   int widthWord, int heightWord, int heightIndex, int rotation, SIZE* size, const char* fontName) {
    const int saved = dc ? SaveDC(dc) : 0;
    TextMeasureServices().SetLabelMapping(dc, kViewRealSize);
    if (heightIndex == 0) heightIndex = kDefaultHeightIndex;
    std::string sofar(line, static_cast<std::size_t>(std::max(0, length)));
    SIZE current{};
    MeasureStyledText(dc, fontNumber, widthWord, heightWord, styleWord, &current, sofar.c_str(), heightIndex, rotation,
                      fontName);
    int result = -1;
    SIZE found = current;
    for (int i = 0; i < kTabStopCount; ++i) {
        if (!(tabStops & (1u << i))) continue;
        const std::string dots(static_cast<std::size_t>(MulDiv(i, kTextValueColumns, kTabStopCount)), '.');
        SIZE s{};
        MeasureStyledText(dc, fontNumber, widthWord, heightWord, styleWord, &s, dots.c_str(), heightIndex, rotation,
                          fontName);
        if (s.cx > current.cx || s.cy > current.cy) {
            std::memcpy(line, dots.c_str(), dots.size() + 1);
            found = s;
            result = static_cast<int>(dots.size());
            break;
        }
    }
    if (size) *size = found;
    if (dc) RestoreDC(dc, saved);
    return result;
}

void MeasureMultiLineText(HDC dc, int fontNumber, int widthWord, int heightWord, int styleWord, SIZE* size,
                          const char* text, int heightIndex, std::uint32_t tabStops, int rotation,
                          const char* fontName, bool* cut) {
    if (!size) return;
    *size = SIZE{0, 0};
    if (cut) *cut = false;
    if (!text) return;
    SIZE x{};
    MeasureStyledText(dc, fontNumber, widthWord, heightWord, styleWord, &x, "X", heightIndex, rotation, fontName);
    const std::size_t n = std::strlen(text);
    int lines = 0;
    LONG widest = 0;
    std::vector<char> buffer(kTabLineMax + 1);
    std::size_t i = 0;
    while (i < n) {
        std::size_t e = i;
        while (e < n && text[e] != '\r') ++e;
        std::string line;
        for (std::size_t k = i; k < e; ++k) {
            if (text[k] == '\t') {
                std::memcpy(buffer.data(), line.c_str(), line.size() + 1);
                SIZE step{};
                const int got = FitTextToWidth(dc, buffer.data(), static_cast<int>(line.size()), tabStops, fontNumber,
                                               styleWord, widthWord, heightWord, heightIndex, rotation, &step, fontName);
                if (got < 0) line += ' ';
                else line.assign(buffer.data(), static_cast<std::size_t>(got));
            } else {
                line += text[k];
            }
            if (line.size() > kTabLineMax) {
                // The line buffer's end: the rest of this line is not measured.
                CutAtCharacter(line, kTabLineMax);
                if (cut) *cut = true;
                break;
            }
        }
        SIZE s{};
        MeasureStyledText(dc, fontNumber, widthWord, heightWord, styleWord, &s, line.c_str(), heightIndex, rotation,
                          fontName);
        widest = std::max(widest, s.cx);
        ++lines;
        i = e;
        while (i < n && (text[i] == '\r' || text[i] == '\n')) ++i;
    }
    size->cx = widest;
    size->cy = x.cy * lines;
}

}  // namespace tg
