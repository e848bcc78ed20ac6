// A test program's no-program bases, installed before every test (a
// fixture installs its own fakes over them), so no test meets an empty seam
// by accident.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace tgtest {

template <class... Sets>
class InstallEachTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { sets_.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override { sets_.reset(); }

private:
    std::optional<std::tuple<Sets...>> sets_;
};

// For a namespace-scope constant of one source of the test program.
template <class... Sets>
bool InstallBeforeEachTest() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new InstallEachTest<Sets...>);
    return true;
}

}  // namespace tgtest
