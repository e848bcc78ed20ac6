// The seam holder: an installed implementation is handed out, an empty seam
// ends the program at once naming its interface, and the start-up check
// lists exactly the seams left empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tg_seam.h"

namespace {

class Probe {
public:
    virtual ~Probe() = default;
    virtual int Answer() = 0;
};

class FortyTwo : public Probe {
public:
    int Answer() override { return 42; }
};

// A program built without a wire: the exit code of MissingWire.
constexpr int kMissingWireExitCode = 70;

tg::Seam<Probe> g_probe{"ProbeInterface"};
tg::Seam<Probe> g_other{"OtherProbe"};

bool Listed(const char* name) {
    const std::vector<std::string> missing = tg::MissingWires();
    return std::find(missing.begin(), missing.end(), name) != missing.end();
}

TEST(Seam, HandsOutTheInstalledImplementation) {
    FortyTwo answer;
    g_probe.Install(&answer);
    EXPECT_EQ(g_probe.Get().Answer(), 42);
    EXPECT_EQ(g_probe->Answer(), 42);
    EXPECT_EQ(&*g_probe, &answer);
    g_probe.Install(nullptr);
}

TEST(Seam, TheStartUpCheckListsExactlyTheEmptySeams) {
    FortyTwo answer;
    const struct {
        Probe* probe;
        Probe* other;
        bool probeListed, otherListed;
    } cases[] = {
        {nullptr, nullptr, true, true},
        {&answer, nullptr, false, true},
        {nullptr, &answer, true, false},
        {&answer, &answer, false, false},
    };
    for (const auto& c : cases) {
        g_probe.Install(c.probe);
        g_other.Install(c.other);
        EXPECT_EQ(g_probe.Installed(), c.probe != nullptr);
        EXPECT_EQ(Listed("ProbeInterface"), c.probeListed);
        EXPECT_EQ(Listed("OtherProbe"), c.otherListed);
    }
    g_probe.Install(nullptr);
    g_other.Install(nullptr);
}

TEST(SeamDeathTest, AnEmptySeamEndsTheProgramAtOnceNamingItsInterface) {
    g_probe.Install(nullptr);
    EXPECT_EXIT(g_probe->Answer(), ::testing::ExitedWithCode(kMissingWireExitCode),
                "Nothing is installed behind ProbeInterface");
}

TEST(SeamDeathTest, TheStartUpCheckEndsTheProgramAtTheFirstEmptySeam) {
    FortyTwo answer;
    g_probe.Install(&answer);
    g_other.Install(nullptr);
    EXPECT_EXIT(tg::CheckWires(), ::testing::ExitedWithCode(kMissingWireExitCode),
                "Nothing is installed behind OtherProbe");
    g_probe.Install(nullptr);
}

TEST(Seam, TheStartUpCheckPassesWhenEverySeamIsInstalled) {
    // Only this program's two probes exist here.
    FortyTwo answer;
    g_probe.Install(&answer);
    g_other.Install(&answer);
    EXPECT_TRUE(tg::MissingWires().empty());
    tg::CheckWires();
    g_probe.Install(nullptr);
    g_other.Install(nullptr);
}

}  // namespace
