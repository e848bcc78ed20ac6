// Database values of fields: the template shaping, the placeholder item,
// the record moves of the links and the database error messages.
#include <gtest/gtest.h>

#include "refresh_fixture.h"
#include "tg_kind_layout.h"
#include "tg_refresh_no_program.h"

using namespace tg;
using tgrtest::RefreshTest;

namespace {

using DbValues = RefreshTest;

// One row of the shaping table: what the link answers, the template with its fill flag, and the
// text that must come out.
struct ShapeCase {
    const char* value;
    const char* templateText;
    int zeroFill;
    const char* expected;
};

TEST_F(DbValues, TemplateShapesTheValueToItsLength) {
    // The template's length decides the length of the result, and the fill flag decides what
    // follows a short value: "42" under five zeros becomes "42000" with the flag and "42" plus
    // three blanks without it. A longer value is cut at the right, and an empty template leaves
    // the value as it came.
    const ShapeCase cases[] = {
        {"42", "00000", 1, "42000"},   {"1234567", "00000", 1, "12345"}, {"42", "00000", 0, "42   "},
        {"abc", "", 1, "abc"},         {"abcde", "*****", 1, "abcde"},
    };
    for (const ShapeCase& c : cases) {
        links.Set("COL", c.value);
        std::string out;
        const int n = GetDbFieldValue(1, "COL", out, kDbValueMax, c.templateText, c.zeroFill);
        EXPECT_EQ(out, c.expected) << c.value << " / " << c.templateText;
        // The returned count belongs to the shaped text, not to the link's answer: for "42" the
        // link reports 2 and the call reports 5.
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
    }
    EXPECT_EQ(Refresh().lastDbItemName, "COL");
}

TEST_F(DbValues, NegativeResultsAreNeverShaped) {
    // Written into the table directly, because Set stores a result of 0, which Request turns into
    // the value's length. A negative result has to be planted here.
    links.items["GONE"] = {kDbNoAnswer, ""};
    std::string out;
    EXPECT_EQ(GetDbFieldValue(2, "GONE", out, kDbValueMax, "00000", 1), kDbNoAnswer);
    // Shaping would fill the empty text up to "00000", and a failure would then look like data.
    EXPECT_EQ(out, "");
    EXPECT_EQ(links.requests, std::vector<std::string>{"2:GONE"});
    links.Set("EMPTY", "");
    EXPECT_EQ(GetDbFieldValue(0, "EMPTY", out, kDbValueMax, "00000", 1), 0) << "an empty value stays empty";
    EXPECT_EQ(links.requests.back(), "1:EMPTY") << "link 0 counts as 1";
}

TEST_F(DbValues, ThePlaceholderItemAsksNoLink) {
    Refresh().fakeDbValue = "shown once";
    std::string out;
    // The count is the length of the stored text, as it would be for a link's answer.
    EXPECT_EQ(GetDbFieldValue(1, kDbFakeItem, out, kDbValueMax, "", 0), 10);
    EXPECT_EQ(out, "shown once");
    EXPECT_TRUE(links.requests.empty());
}

TEST_F(DbValues, SkipGoesToEveryOpenLinkInOrder) {
    // Link 2 stays closed, so its absence from the commands below shows that closed links are
    // passed over.
    links.open[1] = links.open[3] = links.open[4] = true;
    EXPECT_EQ(SendSkipToLinks(), 0);
    EXPECT_EQ(links.executes, (std::vector<std::string>{"1:SKIP", "3:SKIP", "4:SKIP"}));
    links.executes.clear();
    // Link 3 fails in the middle of the row, so link 4 must get no command. The slot filled next
    // gives the box its service name.
    links.executeResults[3] = kDbNoAnswer;
    SetLinkSlot(3, "svc", "topic");
    EXPECT_EQ(SendSkipToLinks(), kDbNoAnswer);
    EXPECT_EQ(links.executes, (std::vector<std::string>{"1:SKIP", "3:SKIP"})) << "stops at the first failure";
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, "<text 205> \"svc\"");
}

TEST_F(DbValues, TheRefreshMovesTheLinksToTheFirstOrTheNextRecord) {
    Add(kKindText, Text("COL", "", '#', "COLUMN"));
    links.Set("COLUMN", "first");
    RefreshVariableFields(1);
    EXPECT_EQ(links.gotoTops, 1);
    EXPECT_TRUE(links.executes.empty());
    EXPECT_EQ(links.fetches, 1);
    EXPECT_EQ(links.closed, 1);
    links.Set("COLUMN", "second");
    // The argument 0 steps on where 1 goes back to the top: gotoTops stays at 1 and SKIP goes to
    // link 1, the one link the fixture has open.
    RefreshVariableFields(0);
    EXPECT_EQ(links.gotoTops, 1);
    EXPECT_EQ(links.executes, std::vector<std::string>{"1:SKIP"});
    EXPECT_EQ(Value(0), "second");
    // A failed move to the first record ends the pass: the field keeps its value.
    links.top = false;
    // A new value waits at the link, so an unchanged field shows that the pass stopped before
    // taking it.
    links.Set("COLUMN", "third");
    RefreshVariableFields(1);
    EXPECT_EQ(Value(0), "second");
    // Two complete passes and the failed one: the links are closed on the failure path as well.
    EXPECT_EQ(links.closed, 3);
    EXPECT_FALSE(Refresh().inProgress);
}

TEST_F(DbValues, LinksThatDoNotOpenEndThePassAtOnce) {
    Add(kKindText, Text("COL", "old", '#', "COLUMN"));
    links.Set("COLUMN", "new");
    links.opens = false;
    RefreshVariableFields(1);
    EXPECT_EQ(Value(0), "old");
    EXPECT_EQ(links.fetches, 0);
    EXPECT_TRUE(links.requests.empty());
}

struct ReportCase {
    int result;
    const char* text;  // empty: nothing shown
};

TEST_F(DbValues, ReportedResultsShowTheirTexts) {
    SetLinkSlot(2, "svc", "topic");
    // End of data names the service, the topic and the item; the other texts name the service
    // alone. A refusal and a result of 0 show nothing, and the unlisted negative -7 gets the same
    // text as an unknown link.
    const ReportCase cases[] = {
        {kDbEndOfData, "<text 202> \"svc\" (svc:topic>item)"},
        {kDbNoAnswer, "<text 205> \"svc\""},
        {kDbRefused, ""},
        {0, ""},
        {kDbUnknownLink, "<text 201> \"svc\""},
        {-7, "<text 201> \"svc\""},
    };
    for (const ReportCase& c : cases) {
        shell.boxes.clear();
        // Set again for each row, because a shown box clears the name and the end-of-data text
        // quotes it.
        Refresh().lastDbItemName = "item";
        ReportDbResult(2, c.result);
        if (!*c.text) {
            EXPECT_TRUE(shell.boxes.empty()) << c.result;
            continue;
        }
        ASSERT_EQ(shell.boxes.size(), 1u) << c.result;
        EXPECT_EQ(shell.boxes[0].text, c.text);
        EXPECT_EQ(shell.boxes[0].title, "<text 203>");
        EXPECT_EQ(shell.boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONHAND));
        EXPECT_EQ(Refresh().lastDbItemName, "") << "cleared by the box";
    }
}

TEST_F(DbValues, TheBoxTakesTheExtraTextAndTheShippedWordingByDefault) {
    SetLinkSlot(1, "QBX", "LABELS");
    EXPECT_EQ(DbErrorText(1, kTextDbNotConnected, "PRICE"), "<text 201> \"QBX\"(PRICE)");
    NoProgramRefreshShell shipped;  // the interface's own wording
    SetRefreshShell(&shipped);
    EXPECT_EQ(DbErrorText(1, kTextDbNakReceived, nullptr), "The database server refused the request: \"QBX\"");
    EXPECT_EQ(RefreshShellServices().Text(kTextDbErrorTitle), "Database error");
}

TEST_F(DbValues, ShownErrorsFollowThePrintEnginesRules) {
    struct Suppressing : NoProgramRefreshPrint {
        bool suppressed = false;
        int shown = 0;
        bool DbErrorsSuppressed() override { return suppressed; }
        void DbErrorShown() override { ++shown; }
    } run;
    SetRefreshPrintRun(&run);
    SetLinkSlot(1, "svc", "t");
    ShowDbError(1, 0, "A");
    ShowDbError(1, kDbNothing, "A");
    EXPECT_TRUE(shell.boxes.empty());
    ShowDbError(1, kDbEndOfData, "A");
    ASSERT_EQ(shell.boxes.size(), 1u);
    // No item was requested in this test, so nothing follows the ">"; the "(A)" is the name handed
    // in by the caller.
    EXPECT_EQ(shell.boxes[0].text, "<text 202> \"svc\" (svc:t>)(A)");
    ShowDbError(1, kDbUnknownLink, "A");
    EXPECT_EQ(shell.boxes[1].text, "<text 201> \"svc\"") << "no name for a missing link";
    // The print engine is told once per box; the calls with 0 and kDbNothing showed none and do
    // not count.
    EXPECT_EQ(run.shown, 2);
    run.suppressed = true;
    ShowDbError(1, kDbNoAnswer, "A");
    EXPECT_EQ(shell.boxes.size(), 2u);
}

TEST_F(DbValues, InterleavedTwoOfFivePadsAnOddValueWhenAsked) {
    struct Case {
        std::uint8_t variant;
        const char* value;
        const char* expected;
    } cases[] = {{kBarPadToEven, "123", "0123"}, {0, "123", "123"}, {kBarPadToEven, "1234", "1234"}};
    for (const Case& c : cases) {
        // Each row starts from an empty label, so the pass refreshes just the barcode added for
        // that row.
        ResetModel();
        UndoInit();
        KindData kd{};
        std::memcpy(kd.common.name, "ITF", 3);
        kd.barcode.marker = kSourceDatabase;
        kd.barcode.barType = 102;
        kd.barcode.symbologyOptions = c.variant;
        kd.barcode.dbLink = 1;
        SetFieldSourceName(kKindBarcode, kd, "CODE", 1);
        const int i = Add(kKindBarcode, kd);
        links.Set("CODE", c.value);
        RefreshVariableFields(1);
        EXPECT_EQ(Value(i), c.expected);
    }
}

}  // namespace
