/*
 * Answers item requests and commands against an in-memory table with one record position. Execute
 * moves that position, while Request reads the value there or walks the column names with a
 * separate counter. Both take the same lock, so all callers share one position.
 */
#include "data_table.h"

#include <cctype>

namespace tgdata {
namespace {

std::string Trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string DataState::Request(const std::string& raw) {
    std::lock_guard<std::mutex> hold(lock_);
    const std::string item = Trimmed(raw);
    if (item == kFirstNameItem) nextName_ = 0;
    // The name items match by exact case and win over a column so named.
    if (item == kFirstNameItem || item == kNextNameItem)
        return nextName_ < table_.columns.size() ? table_.columns[nextName_++] : std::string();
    for (std::size_t c = 0; c < table_.columns.size(); ++c) {
        if (!SameName(table_.columns[c], item)) continue;
        // The column is matched first, so an unknown name gets an empty answer even past the last
        // record.
        if (current_ >= table_.rows.size()) return kEndOfData;
        return table_.rows[current_][c];
    }
    return {};
}

ExecuteResult DataState::Execute(const std::string& raw) {
    std::lock_guard<std::mutex> hold(lock_);
    const std::string command = Trimmed(raw);
    if (SameName(command, kGotoTop)) {
        current_ = 0;
        return ExecuteResult::Done;
    }
    if (SameName(command, kSkip)) {
        // With 3 rows, current_ stops at 3, one past the last index, and further skips leave it
        // there until GOTO TOP.
        if (current_ < table_.rows.size()) ++current_;
        return ExecuteResult::Done;
    }
    if (SameName(command, kQuit)) return ExecuteResult::Quit;
    return ExecuteResult::Unknown;
}

std::size_t DataState::Current() {
    std::lock_guard<std::mutex> hold(lock_);
    return current_;
}

}  // namespace tgdata
