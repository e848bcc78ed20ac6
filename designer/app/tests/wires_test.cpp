// Tagdesk's composition root fills every seam of the libraries the program
// links (the program's start-up check ends it otherwise), and its end
// empties them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "composition.h"
#include "tg_seam.h"

namespace {

TEST(CompositionRoot, InstallsEverySeamTheProgramLinksAndTakesThemAllBack) {
    const std::vector<std::string> before = tg::MissingWires();
    // The program's libraries bring their seams, all empty before the root.
    for (const char* name : {"ViewPort", "PrintRunShell", "DialogShell", "FilesPrint", "ModelView", "ViewDriver",
                             "tgview::ViewDriver", "PrintHost", "SetupSheetShell", "DataEntryShell", "SheetDatabase"})
        EXPECT_NE(std::find(before.begin(), before.end(), name), before.end()) << name;
    {
        tagdesk::Composition root;
        const std::vector<std::string> missing = tg::MissingWires();
        EXPECT_TRUE(missing.empty()) << "first left empty: " << (missing.empty() ? "" : missing.front());
        tg::CheckWires();  // the program's own start-up check passes
    }
    EXPECT_EQ(tg::MissingWires(), before);
}

}  // namespace
