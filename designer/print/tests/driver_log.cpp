/*
 * Gives the tests their view of the driver's log. StartLog chooses the path, keeps it in g_log and
 * hands it to the driver through an environment variable, so it must run before a driver is
 * loaded. The readers open the file afresh on each call and thus see what has been written up to
 * then.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "driver_log.h"
#include "oracle.h"

namespace drvtest {

namespace {
std::string g_log;
}

void SetEnv(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

void StartLog(const std::string& testName) {
    std::string name = testName;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    g_log = tgtest::TempDir("drv_" + name) + "\\driver.log";
    DeleteFileA(g_log.c_str());
    SetEnv("TAGMARO_TESTDRV_LOG", g_log.c_str());
}

std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    // Sharing for write lets the log be read while a driver still has it open for writing.
    HANDLE f = CreateFileA(g_log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return lines;
    std::string all;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(f, buf, sizeof buf, &n, nullptr) && n) all.append(buf, n);
    CloseHandle(f);
    std::size_t start = 0;
    // Text after the last newline is dropped, so a half-written line is not reported.
    for (std::size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(all.substr(start, nl - start));
    return lines;
}

std::vector<std::string> LinesWith(std::initializer_list<std::string> pieces) {
    std::vector<std::string> out;
    for (const auto& line : LogLines()) {
        bool all = true;
        for (const auto& p : pieces) all = all && line.find(p) != std::string::npos;
        if (all) out.push_back(line);
    }
    return out;
}

int CountLinesWith(std::initializer_list<std::string> pieces) {
    return static_cast<int>(LinesWith(pieces).size());
}

std::string ProgramDir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of('\\') + 1);
}

// An existing copy is overwritten. A failed assertion leaves only this function; the calling test
// runs on.
void CopyDriver(const std::string& builtName, const std::string& dir, const std::string& fileName) {
    ASSERT_TRUE(CopyFileA((ProgramDir() + builtName).c_str(), (dir + "\\" + fileName).c_str(), FALSE))
        << builtName << " -> " << fileName;
}

void DriverTest::SetUp() {
    // Unloading comes before StartLog, so the exit lines of an old driver do not land in the new
    // log.
    tgprint::UnloadPrinterDriver();
    tgprint::ClearLoadFailed();
    // A null value removes the variable, so settings of one test do not reach the next.
    for (const char* v : {"TAGMARO_TESTDRV_CAPS", "TAGMARO_TESTDRV_ASIS", "TAGMARO_TESTDRV_INIT",
                          "TAGMARO_TESTDRV_WIDTH", "TAGMARO_TESTDRV_UNLOGGED"})
        SetEnv(v, nullptr);
    StartLog(::testing::UnitTest::GetInstance()->current_test_info()->name());
}

void DriverTest::TearDown() {
    tgprint::UnloadPrinterDriver();
    tgprint::SetPrintHost(nullptr);
}

}  // namespace drvtest
