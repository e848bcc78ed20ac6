// The rows a label data server serves and its record pointer. Item names are
// matched to column names here; nothing of a request reaches the database.
#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace tgdata {

// The answer that means "no data": E, O, F, each followed by a backspace.
constexpr const char* kEndOfData = "E\bO\bF\b";
constexpr const char* kFirstNameItem = "__1Name";
constexpr const char* kNextNameItem = "__2Name";
constexpr const char* kGotoTop = "GOTO TOP";
constexpr const char* kSkip = "SKIP";
constexpr const char* kQuit = "QUIT";
constexpr std::size_t kValueMax = 4096;  // bytes kept of one value

struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

enum class ExecuteResult { Done, Quit, Unknown };

// Shared by the DDE thread and the pipe's client threads.
class DataState {
public:
    explicit DataState(Table table) : table_(std::move(table)) {}
    // The current record's value of the column named item (case blind), the
    // column names for the name items, the end marker past the last record.
    std::string Request(const std::string& item);
    ExecuteResult Execute(const std::string& command);
    std::size_t Current();

private:
    std::mutex lock_;
    Table table_;
    std::size_t current_ = 0;
    std::size_t nextName_ = 0;
};

}  // namespace tgdata
