#include "epl_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "oracle.h"
#include "strikod_core.h"

namespace eplread {
namespace {

// Splits "a,b,c" at commas outside double quotes.
std::vector<std::string> Fields(const std::string& s) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted && c == '\\' && i + 1 < s.size()) {
            out.back() += c;
            out.back() += s[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

int Int(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? std::atoi(f[i].c_str()) : 0; }

std::string Unquote(const std::string& s) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return s;
    return s.substr(1, s.size() - 2);
}

struct Graphic {
    int width = 0, height = 0;
    std::vector<std::uint8_t> black;
};

class Printer {
public:
    Printer(int width, int length, Code128Encoder* encoder) : width_(width), length_(length), encoder_(encoder) {}

    void Feed(const std::string& s) {
        std::size_t i = 0;
        while (i < s.size()) {
            std::size_t eol = s.find('\n', i);
            if (eol == std::string::npos) eol = s.size();
            std::string line = s.substr(i, eol - i);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::size_t next = eol + 1;
            if (line.compare(0, 2, "GW") == 0) {
                next = Gw(s, i);
            } else if (line.compare(0, 2, "GM") == 0) {
                next = Gm(s, line, next);
            } else if (line.compare(0, 1, "b") == 0) {
                const std::size_t close = s.find("\"\r\n", i + line.size());
                next = close == std::string::npos ? s.size() : close + 3;
                problems.push_back("PDF417 not drawn");
            } else {
                Line(line);
            }
            i = next;
        }
    }

    std::vector<Label> labels;
    std::vector<std::string> problems;

private:
    struct Item {
        std::string line;
        const Graphic* graphic = nullptr;  // a direct GW graphic
        int x = 0, y = 0;
    };

    void Line(const std::string& line) {
        if (line.compare(0, 2, "FS") == 0) {
            recording_ = Unquote(line.substr(2));
            forms_[recording_].clear();
        } else if (line == "FE") {
            recording_.clear();
        } else if (line.compare(0, 2, "FK") == 0) {
            forms_.erase(Unquote(line.substr(2)));
        } else if (!recording_.empty()) {
            forms_[recording_].push_back(line);
        } else if (line.compare(0, 2, "FR") == 0) {
            const auto it = forms_.find(Unquote(line.substr(2)));
            if (it == forms_.end()) problems.push_back("recall of an unknown form: " + line);
            else form_ = it->second;
            values_.clear();
            awaiting_ = 0;
        } else if (line == "?") {
            awaiting_ = 0;
            for (const std::string& f : form_)
                if ((f[0] == 'V' || f[0] == 'C') && f.size() > 1 && std::isdigit(static_cast<unsigned char>(f[1])))
                    ++awaiting_;
        } else if (awaiting_ > 0) {
            values_.push_back(line);
            --awaiting_;
        } else if (line[0] == 'P' && line.size() > 1 && std::isdigit(static_cast<unsigned char>(line[1]))) {
            Print(std::atoi(line.c_str() + 1));
        } else if (line.compare(0, 2, "GG") == 0 || line[0] == 'A' || line[0] == 'B' || line[0] == 'X' ||
                   line.compare(0, 2, "LO") == 0) {
            direct_.push_back(Item{line});
        } else if (line.compare(0, 2, "GK") == 0) {
            const std::string name = Unquote(line.substr(2));
            if (name == "*") graphics_.clear();
            else graphics_.erase(name);
        }
        // Set-up commands (N, O, Q, R, S, D, Z, J, W, M, I, T) change nothing drawn.
    }

    std::size_t Gw(const std::string& s, std::size_t at) {
        std::size_t p = at + 2;
        int v[4] = {};
        for (int k = 0; k < 4; ++k) {
            v[k] = std::atoi(s.c_str() + p);
            p = s.find(',', p);
            if (p == std::string::npos) return s.size();
            ++p;
        }
        const std::size_t bytes = static_cast<std::size_t>(v[2]) * v[3];
        if (p + bytes > s.size()) {
            problems.push_back("short GW");
            return s.size();
        }
        auto g = std::make_unique<Graphic>();
        g->width = v[2] * 8;
        g->height = v[3];
        g->black.resize(static_cast<std::size_t>(g->width) * g->height);
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x) {
                const unsigned char b = static_cast<unsigned char>(s[p + static_cast<std::size_t>(y) * v[2] + x / 8]);
                g->black[static_cast<std::size_t>(y) * g->width + x] = !((b >> (7 - x % 8)) & 1);  // 0 = ink
            }
        Item item;
        item.graphic = g.get();
        item.x = v[0];
        item.y = v[1];
        owned_.push_back(std::move(g));
        direct_.push_back(item);
        p += bytes;
        if (s.compare(p, 2, "\r\n") == 0) p += 2;
        return p;
    }

    // GM"name"size, then a PCX file of that size.
    std::size_t Gm(const std::string& s, const std::string& line, std::size_t data) {
        const std::size_t close = line.find('"', 3);
        if (close == std::string::npos) return data;
        const std::string name = line.substr(3, close - 3);
        const std::size_t size = static_cast<std::size_t>(std::atol(line.c_str() + close + 1));
        if (data + size > s.size() || size < 128) {
            problems.push_back("short GM " + name);
            return s.size();
        }
        const auto* pcx = reinterpret_cast<const unsigned char*>(s.data() + data);
        Graphic g;
        const int bytesPerRow = pcx[66] | pcx[67] << 8;
        g.height = (pcx[10] | pcx[11] << 8) + 1;
        g.width = (pcx[8] | pcx[9] << 8) + 1;
        std::vector<unsigned char> rows;
        for (std::size_t i = 128; i < size && rows.size() < static_cast<std::size_t>(bytesPerRow) * g.height;) {
            unsigned char c = pcx[i++];
            int count = 1;
            if ((c & 0xC0) == 0xC0 && i < size) {
                count = c & 0x3F;
                c = pcx[i++];
            }
            rows.insert(rows.end(), static_cast<std::size_t>(count), c);
        }
        rows.resize(static_cast<std::size_t>(bytesPerRow) * g.height, 0xFF);
        g.black.resize(static_cast<std::size_t>(g.width) * g.height);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.black[static_cast<std::size_t>(y) * g.width + x] =
                    !((rows[static_cast<std::size_t>(y) * bytesPerRow + x / 8] >> (7 - x % 8)) & 1);
        graphics_[name] = g;
        std::size_t p = data + size;
        if (s.compare(p, 2, "\r\n") == 0) p += 2;
        return p;
    }

    // The data part of A and B: quoted runs, variables, counters, clock references.
    std::string Data(const std::string& d) {
        std::string out;
        for (std::size_t i = 0; i < d.size();) {
            if (d[i] == '"') {
                for (++i; i < d.size() && d[i] != '"'; ++i) {
                    if (d[i] == '\\' && i + 1 < d.size()) ++i;
                    out += d[i];
                }
                ++i;
            } else if (d[i] == 'V' || d[i] == 'C') {
                const bool counter = d[i] == 'C';
                std::size_t j = i + 1;
                while (j < d.size() && std::isdigit(static_cast<unsigned char>(d[j]))) ++j;
                const int n = std::atoi(d.substr(i + 1, j - i - 1).c_str());
                const std::size_t index = static_cast<std::size_t>(counter ? variables_ + n : n);
                if (index < values_.size()) out += values_[index];
                else problems.push_back("no value for " + d.substr(i, j - i));
                i = j;
            } else if (d.compare(i, 2, "TD") == 0 || d.compare(i, 2, "TT") == 0) {
                out += d.compare(i, 2, "TD") == 0 ? "<date>" : "<time>";
                i += 2;
            } else {
                problems.push_back("bad data: " + d);
                break;
            }
        }
        return out;
    }

    void Fill(Label& l, int x0, int y0, int x1, int y1) {
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        for (int y = std::max(y0, 0); y < std::min(y1, l.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, l.width); ++x) l.black[static_cast<std::size_t>(y) * l.width + x] = 1;
    }

    // A run along the reading direction from (u, 0) to (u + w, h), turned.
    void Bar(Label& l, int x, int y, int rotation, int u, int w, int h) {
        switch (rotation) {
        case 1: Fill(l, x - h, y + u, x, y + u + w); break;
        case 2: Fill(l, x - u - w, y - h, x - u, y); break;
        case 3: Fill(l, x, y - u - w, x + h, y - u); break;
        default: Fill(l, x + u, y, x + u + w, y + h); break;
        }
    }

    void Blit(Label& l, const Graphic& g, int x, int y) {
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.black[static_cast<std::size_t>(gy) * g.width + gx]) Fill(l, x + gx, y + gy, x + gx + 1, y + gy + 1);
    }

    std::string Code128(const std::string& text, bool fnc1) {
        if (encoder_) return encoder_->Internal(text, fnc1);
        return strikod::EncodeCode128(text, fnc1);
    }

    static std::string WithCheck(std::string digits, std::size_t length) {
        digits = digits.substr(0, length - 1);
        return digits + strikod::Mod10Weight31(digits);
    }

    void Barcode(Label& l, const std::vector<std::string>& f) {
        const int x = Int(f, 0), y = Int(f, 1), rotation = Int(f, 2);
        const std::string code = f.size() > 3 ? f[3] : "";
        const int narrow = Int(f, 4), wide = Int(f, 5), height = Int(f, 6);
        std::string data = f.size() > 8 ? Data(f[8]) : "";
        l.barcodes.push_back(code + ":" + data);
        strikod::Symbol s;
        bool ok = true;
        if (code == "1" || code == "1E") ok = strikod::BuildCode128(Code128(data, code == "1E"), s);
        else if (code == "3") ok = strikod::BuildCode39(data, s);
        else if (code == "3C") ok = strikod::BuildCode39(data + strikod::Code39Mod43(data), s);
        else if (code == "2") s = strikod::BuildInterleaved(data);
        else if (code == "2D") s = strikod::BuildInterleaved(data + strikod::Mod10Weight31(data));
        else if (code.compare(0, 2, "E3") == 0) ok = strikod::BuildEan13(WithCheck(data, 13), s);
        else if (code.compare(0, 2, "E8") == 0) ok = strikod::BuildEan8(WithCheck(data, 8), s, false);
        else if (code.compare(0, 2, "UA") == 0) ok = strikod::BuildUpcA(WithCheck(data, 12), s);
        else if (code.compare(0, 2, "UE") == 0) ok = strikod::BuildUpcE(data.substr(0, 7), s);
        else if (code == "K") s = strikod::BuildCodabar(data);
        else if (code == "9") ok = strikod::BuildCode93(data, s);
        else ok = false;
        if (!ok || s.broken) {
            problems.push_back("barcode not drawn: " + code + " " + data);
            return;
        }
        int u = 0;
        for (const strikod::Element& e : s.elements) {
            int w = narrow;
            switch (e.width) {
            case strikod::Width::Narrow: w = narrow; break;
            case strikod::Width::Wide: w = wide; break;
            case strikod::Width::WideAndHalf: w = wide * 3 / 2; break;
            case strikod::Width::Modules: w = narrow * e.count; break;
            }
            if (e.dark) Bar(l, x, y, rotation, u, w, height);
            u += w;
        }
    }

    void Draw(Label& l, const Item& item) {
        if (item.graphic) {
            Blit(l, *item.graphic, item.x, item.y);
            return;
        }
        const std::string& line = item.line;
        if (line.compare(0, 2, "LO") == 0) {
            const auto f = Fields(line.substr(2));
            Fill(l, Int(f, 0), Int(f, 1), Int(f, 0) + Int(f, 2), Int(f, 1) + Int(f, 3));
        } else if (line.compare(0, 2, "GG") == 0) {
            const auto f = Fields(line.substr(2));
            const auto it = graphics_.find(Unquote(f.size() > 2 ? f[2] : ""));
            if (it == graphics_.end()) problems.push_back("unknown graphic: " + line);
            else Blit(l, it->second, Int(f, 0), Int(f, 1));
        } else if (line[0] == 'X') {
            const auto f = Fields(line.substr(1));
            const int x0 = Int(f, 0), y0 = Int(f, 1), t = Int(f, 2), x1 = Int(f, 3), y1 = Int(f, 4);
            Fill(l, x0, y0, x1, y0 + t);
            Fill(l, x0, y1 - t, x1, y1);
            Fill(l, x0, y0, x0 + t, y1);
            Fill(l, x1 - t, y0, x1, y1);
        } else if (line[0] == 'A') {
            const auto f = Fields(line.substr(1));
            PlacedText t;
            t.x = Int(f, 0);
            t.y = Int(f, 1);
            t.rotation = Int(f, 2);
            t.font = Int(f, 3);
            t.text = f.size() > 7 ? Data(f[7]) : "";
            l.texts.push_back(t);
        } else if (line[0] == 'B') {
            Barcode(l, Fields(line.substr(1)));
        }
    }

    void Print(int quantity) {
        Label l;
        l.width = width_;
        l.height = length_;
        l.quantity = quantity;
        l.black.assign(static_cast<std::size_t>(width_) * length_, 0);
        variables_ = 0;
        for (const std::string& f : form_)
            if (f[0] == 'V' && f.size() > 1 && std::isdigit(static_cast<unsigned char>(f[1]))) ++variables_;
        for (const std::string& f : form_)
            if (f[0] == 'A' || f[0] == 'B' || f[0] == 'X' || f.compare(0, 2, "LO") == 0 || f.compare(0, 2, "GG") == 0)
                Draw(l, Item{f});
        for (const Item& item : direct_) Draw(l, item);
        labels.push_back(std::move(l));
        form_.clear();
        direct_.clear();
        values_.clear();
    }

    int width_, length_;
    Code128Encoder* encoder_;
    std::map<std::string, std::vector<std::string>> forms_;
    std::map<std::string, Graphic> graphics_;
    std::vector<std::unique_ptr<Graphic>> owned_;
    std::string recording_;
    std::vector<std::string> form_;
    std::vector<Item> direct_;
    std::vector<std::string> values_;
    int awaiting_ = 0;
    int variables_ = 0;
};

}  // namespace

Result ReadEpl(const std::string& stream, int widthDots, int lengthDots, Code128Encoder* encoder) {
    Printer p(widthDots, lengthDots, encoder);
    p.Feed(stream);
    return Result{std::move(p.labels), std::move(p.problems)};
}

bool SaveLabel(const Label& label, const std::string& winPath, int scale, int margin) {
    const int w = label.width * scale + 2 * margin, h = label.height * scale + 2 * margin;
    return tgtest::SavePixels(
        w, h,
        [&](int x, int y) {
            const int lx = x - margin, ly = y - margin;
            return lx >= 0 && ly >= 0 && label.Black(lx / scale, ly / scale);
        },
        winPath);
}

}  // namespace eplread
