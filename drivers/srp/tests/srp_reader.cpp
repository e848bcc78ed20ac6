#include "srp_reader.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace srp_test {
namespace {

// Code 39 (ISO/IEC 16388): nine elements per character, bar first, 1 = wide.
const std::map<char, const char*> kCode39 = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'*', "010010100"},
    {'$', "010101000"}, {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"},
};

// Character cells of the resident fonts, by font letter.
const std::map<char, std::pair<int, int>> kCells = {
    {'0', {9, 16}},  {'1', {12, 20}}, {'2', {16, 25}}, {'3', {19, 30}},
    {'4', {24, 38}}, {'5', {32, 50}}, {'6', {48, 76}},
};

struct State {
    Canvas canvas;
    std::vector<std::string> values;
    std::map<int, std::string> counters;  // counter starts of AC lines
};

// The first n comma-separated fields, and the rest after them.
std::vector<std::string> Fields(const std::string& text, int n, std::string* rest) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t comma = text.find(',', from);
        if (comma == std::string::npos) {
            out.push_back(text.substr(from));
            from = text.size();
            break;
        }
        out.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    *rest = from < text.size() ? text.substr(from) : std::string();
    return out;
}

// 'text', Vnn and Cn pieces joined.
std::string Expand(const std::string& data, const State& s) {
    std::string out;
    for (std::size_t i = 0; i < data.size();) {
        if (data[i] == '\'') {
            const std::size_t end = data.find('\'', i + 1);
            out += data.substr(i + 1, (end == std::string::npos ? data.size() : end) - i - 1);
            i = end == std::string::npos ? data.size() : end + 1;
        } else if (data[i] == 'V' || data[i] == 'C') {
            std::size_t j = i + 1;
            while (j < data.size() && data[j] >= '0' && data[j] <= '9') ++j;
            const int n = std::atoi(data.substr(i + 1, j - i - 1).c_str());
            if (data[i] == 'V' && n < static_cast<int>(s.values.size())) out += s.values[n];
            if (data[i] == 'C' && s.counters.count(n)) out += s.counters.at(n);
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

void DrawText(State& s, const std::string& args) {
    std::string data;
    const std::vector<std::string> f = Fields(args, 9, &data);
    if (f.size() < 9 || f[2].empty()) return;
    const auto cell = kCells.count(f[2][0]) ? kCells.at(f[2][0]) : std::make_pair(9, 16);
    const int w = cell.first * std::max(1, std::atoi(f[3].c_str()));
    const int h = cell.second * std::max(1, std::atoi(f[4].c_str()));
    int x = std::atoi(f[0].c_str());
    const int y = std::atoi(f[1].c_str());
    // Each character as the outline of its cell: enough to show where text went.
    for (char c : Expand(data, s)) {
        if (c != ' ') {
            s.canvas.Fill(x + 1, y + 1, x + w - 1, y + 2);
            s.canvas.Fill(x + 1, y + h - 2, x + w - 1, y + h - 1);
            s.canvas.Fill(x + 1, y + 1, x + 2, y + h - 1);
            s.canvas.Fill(x + w - 2, y + 1, x + w - 1, y + h - 1);
        }
        x += w;
    }
}

void DrawBarcode(State& s, const std::string& args) {
    std::string data;
    const std::vector<std::string> f = Fields(args, 9, &data);
    if (f.size() < 9 || f[2] != "0" || f[6] != "0") return;  // Code 39, upright
    int x = std::atoi(f[0].c_str());
    const int y = std::atoi(f[1].c_str());
    const int narrow = std::atoi(f[3].c_str()), wide = std::atoi(f[4].c_str());
    const int height = std::atoi(f[5].c_str());
    for (char c : Expand(data, s)) {
        auto it = kCode39.find(c);
        if (it == kCode39.end()) return;
        for (int e = 0; e < 9; ++e) {
            const int w = it->second[e] == '1' ? wide : narrow;
            if (e % 2 == 0) s.canvas.Fill(x, y, x + w, y + height);
            x += w;
        }
        x += narrow;  // the gap between characters
    }
}

void DrawBox(State& s, const std::string& args) {
    std::string rest;
    const std::vector<std::string> f = Fields(args, 4, &rest);
    if (f.size() < 4) return;
    const int x1 = std::atoi(f[0].c_str()), y1 = std::atoi(f[1].c_str());
    const int x2 = std::atoi(f[2].c_str()), y2 = std::atoi(f[3].c_str());
    s.canvas.Fill(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void Draw(State& s, const std::string& line) {
    if (line.compare(0, 2, "B1") == 0) DrawBarcode(s, line.substr(2));
    else if (line.compare(0, 2, "BD") == 0) DrawBox(s, line.substr(2));
    else if (!line.empty() && line[0] == 'T' && line.size() > 1 && line[1] >= '0' && line[1] <= '9')
        DrawText(s, line.substr(1));
    else if (line.compare(0, 2, "AC") == 0) {
        std::string rest;
        const std::vector<std::string> f = Fields(line.substr(2), 3, &rest);
        if (!f.empty()) s.counters[std::atoi(f[0].c_str())] = Expand(rest, s);
    }
}

}  // namespace

void Canvas::Fill(int left, int top, int right, int bottom) {
    for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(width, right); ++x) dots[static_cast<std::size_t>(y) * width + x] = 1;
}

Canvas DrawFirstLabel(const std::string& stream, int width, int height) {
    State s;
    s.canvas.width = width;
    s.canvas.height = height;
    s.canvas.dots.assign(static_cast<std::size_t>(width) * height, 0);
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < stream.size();) {
        std::size_t end = stream.find("\r\n", from);
        if (end == std::string::npos) end = stream.size();
        lines.push_back(stream.substr(from, end - from));
        from = end + 2;
    }
    std::vector<std::string> stored;
    bool storing = false, recalled = false, collecting = false;
    for (const std::string& line : lines) {
        if (line.compare(0, 2, "TS") == 0) {
            storing = true;
            stored.clear();
        } else if (line == "TE") {
            storing = false;
        } else if (storing) {
            stored.push_back(line);
        } else if (line.compare(0, 2, "TR") == 0) {
            recalled = true;
        } else if (line == "?") {
            collecting = true;
        } else if (!line.empty() && line[0] == 'P' && line.size() > 1 && line[1] >= '0' && line[1] <= '9') {
            if (recalled)
                for (const std::string& t : stored) Draw(s, t);
            break;
        } else if (collecting) {
            s.values.push_back(line);
        } else {
            Draw(s, line);
        }
    }
    return s.canvas;
}

}  // namespace srp_test
