// "Label Properties", the set-up sheet's media page: speed and density in
// the driver's steps, continuous media, sensor, media type and print mode
// lists the driver may fill itself, gap rows, thermal paper, foil saver,
// flipped printing, empty labels, ignored dates, and "Apply Settings...",
// which sends the settings to the printer without printing a label. Rows
// the bound driver lacks are hidden or disabled. The page also runs the
// sheet's OK and Cancel.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "setup_internal.h"
#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_dialog_colors.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_print_run.h"
#include "tg_units.h"

namespace tgprint {

namespace {

// Moves the media settings between one dialog page and the sheet's working copies, asking the
// bound driver which rows it offers. When a printer is applied, ApplyPrinterToProperties settles
// continuous media first and then fills the rows, because the sensor list and the gap fields
// depend on it. CollectPropertiesPage goes the other way for OK and "Apply Settings...", answering
// 1, 0 or -1. The list sizes in g_counts link the two directions: the filling stores them, the
// collecting reads them. The label itself is not written here; RunSetupPropertySheet copies the
// working values back once the sheet was accepted.
const tg::DialogTextPair kPropertiesTexts[] = {
    {IDC_EMPTY_LABELS_CAPTION, kTextEmptyLabels},
    {IDC_SPEED_CAPTION, kTextPrintSpeed},
    {IDC_DENSITY_CAPTION, kTextPrintDensity},
    {IDC_CONTINUOUS_CAPTION, kTextContinuous},
    {IDC_FOIL_SAVER_CAPTION, kTextFoilSaver},
    {IDC_THERMAL_PAPER_CAPTION, kTextThermalPaper},
    {IDC_FLIP_LABEL_CAPTION, kTextFlipLabel},
    {IDC_SENSOR_CAPTION, kTextSensor},
    {IDC_MEDIA_TYPE_CAPTION, kTextMediaType},
    {IDC_GAP_CAPTION, kTextGap},
    {IDC_GAP_OFFSET_CAPTION, kTextGapOffset},
    {IDC_PRINT_MODE_CAPTION, kTextPrintMode},
    {IDC_IGNORE_DATES_CAPTION, kTextIgnoreDates},
    {IDC_APPLY_SETTINGS, kTextApplySettings},
    {IDC_UNIT_FIRST, kTextFirstUnit},
    {IDC_UNIT_SECOND, kTextSecondUnit},
    {0, 0},
};

constexpr int kPropertiesUnits = 2;

// The numbers of entries the driver offers in each list (0: none).
struct PageCounts {
    int sensors = 0, mediaTypes = 0, printModes = 0;
};
// Must match what the lists on the page show now: TakeListChoice skips a list whose count is 0, so
// a stale count would demand a choice from a disabled list or ignore a live one.
PageCounts g_counts;

// Null until WM_INITDIALOG has stored the window, and null again once RunSetupPropertySheet has
// cleared the handles. The helpers below therefore test for a window, which lets the working
// copies be updated without one.
HWND Page() { return SheetState().pages[kPropertiesPageIndex]; }
HWND Item(int id) { return Page() ? GetDlgItem(Page(), id) : nullptr; }
// A reference into the sheet's working link block, so an assignment through it changes the working
// copy at once.
tg::StockPart& Stock() { return SheetState().setupLinks.stock; }
// Reads the working flag, not the tick box. The two agree after ContinuousRow or
// OnContinuousClicked; code that runs before those must choose the right one.
bool Continuous() { return (WorkingSettings().flags & kLabelContinuous) != 0; }
bool NewLabel() { return tg::App().newLabel != 0; }
unsigned Caps2() { return static_cast<unsigned>(DriverQuerySetup(0, DQ_CAPABILITIES2)); }

void Enable(int id, bool on) {
    if (HWND w = Item(id)) EnableWindow(w, on);
}
void Show(int id, bool on) {
    if (HWND w = Item(id)) ShowWindow(w, on ? SW_SHOW : SW_HIDE);
}
void Tick(int id, bool on) {
    if (HWND w = Item(id)) Button_SetCheck(w, on ? BST_CHECKED : BST_UNCHECKED);
}
// A missing control counts as not ticked, so collecting writes 0 for it.
bool Ticked(int id) {
    HWND w = Item(id);
    return w && Button_GetCheck(w) == BST_CHECKED;
}

// A number typed in a field; false when it is none.
bool FieldNumber(int id, int* out) {
    // The last argument TRUE lets a minus sign through, so callers must refuse negatives
    // themselves, as CollectPropertiesPage does for the empty labels.
    BOOL ok = FALSE;
    const int v = static_cast<int>(GetDlgItemInt(Page(), id, &ok, TRUE));
    *out = ok ? v : 0;
    return ok != FALSE;
}

// The driver's own form of a step value, converted in place.
int Converted(int value, std::uint8_t minimum, std::uint8_t maximum, int code) {
    // The block goes to the driver by address and is read back after the query. It lives on the
    // stack, so the pointer is good for the length of this call.
    tg::SpinLimitBlock block{value, minimum, maximum};
    DriverQuerySetup(reinterpret_cast<tg::PtrWord>(&block), code);
    return block.value;
}

// Lets speed and density share one set of functions. The codes "check" and "limits" run in
// opposite directions: "check" turns a stored value into the shown one, "limits" turns a typed
// number into the stored one.
struct StepCodes {
    int range, defaultQuery, check, limits, field, arrows;
};
constexpr StepCodes kSpeed{DQ_SPEED_RANGE, kQueryDefaultSpeed, DQ_SPEED_CHECK, DQ_SPEED_LIMITS, IDC_SPEED,
                           IDC_SPEED_ARROWS};
constexpr StepCodes kDensity{DQ_DENSITY_RANGE, kQueryDefaultDensity, DQ_DENSITY_CHECK, DQ_DENSITY_LIMITS,
                             IDC_DENSITY, IDC_DENSITY_ARROWS};

// Speed or density: the range, the value shown and the row's enabling.
std::uint8_t ShowStep(const StepCodes& c, std::uint8_t stored, bool force, std::uint8_t& minimum,
                      std::uint8_t& maximum) {
    // The default is handed over as a callable, so the second driver query runs when
    // ChooseDriverStep asks for it and not before.
    const DriverStepChoice choice = ChooseDriverStep(DriverQuerySetup(0, c.range), stored, force,
                                                     [&] { return DriverQuerySetup(0, c.defaultQuery); });
    // The references point into the sheet's state. OnArrows and TakeStep use these limits later,
    // so they must be refreshed whenever another driver is bound.
    minimum = choice.minimum;
    maximum = choice.maximum;
    if (Page()) {
        // The field shows the driver's converted form while the function returns the unconverted
        // value. The two numbers may differ, and the shown one must not be stored as it stands.
        SetDlgItemInt(Page(), c.field, static_cast<UINT>(Converted(choice.value, minimum, maximum, c.check)), FALSE);
        Enable(c.field, choice.enabled);
        Enable(c.arrows, choice.enabled);
    }
    return choice.value;
}

// The stored value of a typed one; 0 for no number.
std::uint8_t ReadStep(const StepCodes& c, std::uint8_t minimum, std::uint8_t maximum) {
    int typed = 0;
    // The result can be ignored here because FieldNumber leaves 0 when there is no number;
    // TestStepField catches that case afterwards.
    FieldNumber(c.field, &typed);
    // The mask keeps the low byte. Were 300 to come back unchanged, 44 would be stored, and
    // TestStepField would then compare the shown form of 44 with the typed 300.
    return static_cast<std::uint8_t>(Converted(typed, minimum, maximum, c.limits) & 0xFF);
}

// True when the typed value is no number or does not come back from the
// stored one; the speed field then shows the stored value.
bool TestStepField(const StepCodes& c, std::uint8_t stored, std::uint8_t minimum, std::uint8_t maximum,
                   bool rewrite) {
    int typed = 0;
    if (!FieldNumber(c.field, &typed)) return true;
    // A round trip finds numbers the driver cannot represent. Say 5 is typed, stored as 4, and 4
    // is shown as 6: then 6 differs from 5 and the entry is refused, with 6 written to the field
    // if rewrite is set. Typing 6, also stored as 4, would pass.
    const int back = Converted(stored, minimum, maximum, c.check);
    if (back == typed) return false;
    if (rewrite) SetDlgItemInt(Page(), c.field, static_cast<UINT>(back), FALSE);
    return true;
}

// A list of count + 1 entries, filled by the driver or with the numbers;
// the working index selected. Without entries the index becomes 0.
void FillList(int captionId, int listId, int count, int fillCode, std::uint8_t& index) {
    HWND list = Item(listId);
    if (count == 0) {
        // The index is a reference into the working copy, so a list the driver does not offer also
        // clears the setting behind it.
        index = 0;
        Enable(captionId, false);
        Enable(listId, false);
        return;
    }
    // The driver gets the list window and fills it itself; the answer 0 means it did not. The
    // numbers are then used, after a reset that keeps a second filling from appending to the
    // first.
    if (list && DriverQuerySetup(reinterpret_cast<tg::PtrWord>(list), fillCode) == 0) {
        ComboBox_ResetContent(list);
        for (const std::string& entry : NumberedListEntries(count)) ComboBox_AddString(list, entry.c_str());
    }
    // An index beyond the last entry leaves the list with no selection. TakeListChoice later
    // refuses that, so the operator has to choose again.
    if (list) ComboBox_SetCurSel(list, index);
    Enable(captionId, true);
    Enable(listId, true);
}

// Continuous media forces the count to 0, which disables the list and sets the tracking value to
// 0. The gap rows are updated last because their query looks at the sensor list, which must
// already hold its entries and selection.
void FillSensorTypeList() {
    g_counts.sensors = Continuous() ? 0 : DriverQuerySetup(0, DQ_SENSOR_MAX);
    FillList(IDC_SENSOR_CAPTION, IDC_SENSOR_LIST, g_counts.sensors, DQ_FILL_SENSOR_TYPES, Stock().mediaTracking);
    UpdatePropertiesRows(Page());
}

// Without the list control the driver is not asked and the count is 0, so FillList clears the
// working media type as well.
void FillMediaTypeList() {
    g_counts.mediaTypes = Item(IDC_MEDIA_TYPE_LIST) ? DriverQuerySetup(0, kQueryMediaTypeCount) : 0;
    FillList(IDC_MEDIA_TYPE_CAPTION, IDC_MEDIA_TYPE_LIST, g_counts.mediaTypes, DQ_FILL_MEDIA_TYPES, Stock().mediaType);
}

// Follows the same rule as the media type: no control or no entries means print mode 0 in the
// working copy.
void FillPrintModeList() {
    g_counts.printModes = Item(IDC_PRINT_MODE_LIST) ? DriverQuerySetup(0, kQueryPrintModeCount) : 0;
    FillList(IDC_PRINT_MODE_CAPTION, IDC_PRINT_MODE_LIST, g_counts.printModes, DQ_FILL_PRINT_MODES,
             Stock().printMode);
}

// Without the capability the tick is left as it was and the row is disabled. CollectPropertiesPage
// tests the capability again, so such a leftover tick is not stored.
void FlipRow() {
    const bool flip = (Caps2() & DC2_FLIP_LABEL) != 0;
    if (flip) Tick(IDC_FLIP_LABEL, Stock().flip != 0);
    Enable(IDC_FLIP_LABEL, flip);
    Enable(IDC_FLIP_LABEL_CAPTION, flip);
}

void SensorDefaults(bool force) {
    if (DriverQuerySetup(0, DQ_SENSOR_MAX)) {
        // On other than continuous media the value 0 counts as "not chosen yet" and is replaced by
        // the driver's default sensor; a value above 0 survives unless force is set.
        if (Continuous()) Stock().mediaTracking = 0;
        else if (Stock().mediaTracking == 0 || force)
            Stock().mediaTracking = static_cast<std::uint8_t>(DriverQuerySetup(0, DQ_DEFAULT_SENSOR));
    }
    // Runs after the tracking value is settled, since the list selects its entry from that value.
    FillSensorTypeList();
    const bool thermal = (Caps2() & DC2_THERMAL_PAPER) != 0;
    if (thermal) Tick(IDC_THERMAL_PAPER, Stock().setting144 != 0);
    Enable(IDC_THERMAL_PAPER, thermal);
    Enable(IDC_THERMAL_PAPER_CAPTION, thermal);
    FlipRow();
}

// Brings the sensor, thermal paper and flip rows up to date too, through SensorDefaults. The foil
// row is hidden, not disabled, when the driver lacks it.
void FoilSaverRow() {
    SensorDefaults(false);
    const bool foil = DriverQuerySetup(0, kQueryFoilSaver) != 0;
    if (foil) Tick(IDC_FOIL_SAVER, Stock().setting135 != 0);
    Show(IDC_FOIL_SAVER, foil);
    Show(IDC_FOIL_SAVER_CAPTION, foil);
}

void ContinuousRow() {
    tg::LabelSettings& s = WorkingSettings();
    // The driver is given the page window before the row is set. The answer is not used; whether
    // the row is offered comes from the capabilities.
    DriverQuerySetup(reinterpret_cast<tg::PtrWord>(Page()), kQueryContinuousRow);
    const bool offered = (DrvGetCapabilities() & DC_CONTINUOUS) != 0;
    if (offered) {
        // The shell's preference for continuous media applies to a new label; an existing label
        // keeps its own flag. A driver without continuous media clears the flag in both cases.
        if (NewLabel() && SheetShell().NewLabelsContinuous()) s.flags |= kLabelContinuous;
    } else {
        s.flags &= static_cast<std::uint8_t>(~kLabelContinuous);
    }
    Tick(IDC_CONTINUOUS, Continuous());
    Show(IDC_CONTINUOUS, offered);
    Show(IDC_CONTINUOUS_CAPTION, offered);
}

void UpdateGapControls() {
    // Taking no capabilities on continuous media switches the offset row off below. The gap row
    // needs the extra test of the tick box, because the selected sensor can ask for a gap by
    // itself.
    const unsigned caps2 = Continuous() ? 0 : Caps2();
    const bool sensorGap =
        DriverQuerySetup(reinterpret_cast<tg::PtrWord>(Item(IDC_SENSOR_LIST)), kQueryGapSensor) != 0;
    const bool gapApplies = (caps2 & DC2_GAP_FIELD) != 0 || sensorGap;
    bool gapOn = false;
    char caption[100] = {};
    int captionText = kTextGap;
    if (!Ticked(IDC_CONTINUOUS) && gapApplies) {
        gapOn = true;
        // On a new label the driver's default replaces the gap each time this runs, so changing
        // the sensor resets the field. Once CollectSetupPages has cleared the new label mark, the
        // stored gap is shown instead.
        if (NewLabel()) Stock().offset138 = static_cast<std::int16_t>(DriverQuerySetup(0, DQ_DEFAULT_GAP));
        if (Page()) tg::SetDlgItemLengthConv(Page(), IDC_GAP, Stock().offset138);
        if (sensorGap) captionText = kTextGapOfSensor;
    }
    // The caption starts from the plain text on each run, so it goes back when a sensor with its
    // own gap wording is left. An empty or missing text leaves the present caption alone.
    if (Page() && tg::LoadLangString(captionText, caption, sizeof caption) > 0 && caption[0])
        SetDlgItemTextA(Page(), IDC_GAP_CAPTION, caption);
    for (int id : {IDC_GAP_CAPTION, IDC_GAP, IDC_GAP_ARROWS, IDC_UNIT_FIRST}) Enable(id, gapOn);
    const bool offsetOn = (caps2 & DC2_GAP_OFFSET_FIELD) != 0;
    if (offsetOn) {
        // A new label starts with offset 0; no driver default is asked for, unlike the gap.
        if (NewLabel()) Stock().offset136 = 0;
        if (Page()) tg::SetDlgItemLengthConv(Page(), IDC_GAP_OFFSET, Stock().offset136);
    }
    for (int id : {IDC_GAP_OFFSET_CAPTION, IDC_GAP_OFFSET, IDC_UNIT_SECOND}) Enable(id, offsetOn);
}

void OnContinuousClicked() {
    tg::LabelSettings& s = WorkingSettings();
    // The flag is written first because Continuous() reads it in the next statements and again in
    // FillSensorTypeList, which ends by updating the gap rows.
    if (Ticked(IDC_CONTINUOUS)) s.flags |= kLabelContinuous;
    else s.flags &= static_cast<std::uint8_t>(~kLabelContinuous);
    Stock().mediaTracking = static_cast<std::uint8_t>(Continuous() ? 0 : DriverQuerySetup(0, DQ_DEFAULT_SENSOR));
    FillSensorTypeList();
}

// The buttons that start other work on the driver or the ports.
void EnableSendingButtons(bool on) {
    // The other two buttons belong to pages whose windows may not exist, hence a test for each
    // page and each button.
    Enable(IDC_APPLY_SETTINGS, on);
    if (HWND printer = SheetState().pages[kPrinterPageIndex])
        if (HWND setup = GetDlgItem(printer, IDC_SETUP_PORTS)) EnableWindow(setup, on);
    if (HWND extra = SheetState().pages[kExtraInfoPageIndex])
        if (HWND database = GetDlgItem(extra, IDC_DATABASE_INFO)) EnableWindow(database, on);
}

// "Apply Settings...": the page's media settings and an empty job record go
// to the printer; the label the driver starts for them is ended at once, so
// no port or spooler document stays open.
void ApplySettings(HWND page) {
    // A refused entry stops here, before anything is sent. Collecting also clears the new label
    // mark, so the defaults for new labels no longer overwrite the fields afterwards.
    if (!CollectSetupPages(page)) return;
    EnableSendingButtons(false);
    const tg::StockPart& stock = Stock();
    DriverQuerySetup(stock.mediaTracking, DQ_SET_MEDIA_TRACKING);
    DriverQuerySetup(stock.printMode, DQ_SET_PRINT_MODE);
    DriverQuerySetup(stock.mediaType, DQ_SET_MEDIA_TYPE);
    // Widening through a signed type keeps a negative length negative; -5 reaches the driver as
    // the pointer-sized form of -5.
    DriverQuerySetup(static_cast<tg::PtrWord>(static_cast<std::intptr_t>(stock.offset138)), DQ_SET_GAP_LENGTH);
    DriverQuerySetup(static_cast<tg::PtrWord>(static_cast<std::intptr_t>(stock.offset136)), DQ_SET_LABEL_OFFSET);
    PrintJobParams params{};
    SendLabelParamsToDriver(&params);
    tg::ConfigRecord& config = tg::Program().config;
    const int slot = tg::App().print.currentSlot % tg::kConfigSlots;
    // Terminates the slot's text in place, because the driver is given the record's own buffer as
    // the device name.
    config.device[slot][tg::kSlotTextSize - 1] = '\0';
    const tg::LabelSettings& s = WorkingSettings();
    // Set by hand because these driver calls do not go through DriverQuerySetup. While it is set,
    // HandleSheetNotify refuses OK and Cancel, so the sheet stays open during the sending.
    SheetState().setupQueryActive = true;
    // The label is ended only if it was started; all size and count arguments are 0, so just speed
    // and density go along.
    if (DrvStartPrintLabel(config.device[slot], nullptr, 0, 0, 0, 0, s.speed, s.density, 0)) DrvEndPrintLabel(0);
    SheetState().setupQueryActive = false;
    EnableSendingButtons(true);
    // Gives the activation back to the sheet, the page's parent, after any window the driver
    // showed.
    SetActiveWindow(GetParent(page));
}

// The arrows: an up arrow is a negative step.
bool OnArrows(HWND page, const NMUPDOWN* ud) {
    using Step = SetupSheetShell::FieldStep;
    const bool up = ud->iDelta < 0;
    const SetupSheetState& st = SheetState();
    SetupSheetShell& shell = SheetShell();
    switch (ud->hdr.idFrom) {
    case IDC_EMPTY_LABELS_ARROWS:
        // The limits 0, 0 are passed for the fields without a driver range. Collecting checks
        // these itself: 0 to 255 for the empty labels, 16 bits for the gap.
        shell.StepField(page, Step::EmptyLabels, IDC_EMPTY_LABELS, up, 0, 0);
        return true;
    case IDC_SPEED_ARROWS:
        shell.StepField(page, Step::Speed, IDC_SPEED, up, st.speedMin, st.speedMax);
        return true;
    case IDC_DENSITY_ARROWS:
        shell.StepField(page, Step::Density, IDC_DENSITY, up, st.densityMin, st.densityMax);
        return true;
    case IDC_GAP_ARROWS:
        shell.StepField(page, Step::Units10, IDC_GAP, up, 0, 0);
        return true;
    }
    // Arrows not handled here fall through to HandleSheetNotify, which does not answer
    // UDN_DELTAPOS either, so the control acts in its usual way.
    return false;
}

// Just the controls that change other rows are handled at once. The remaining ticks, lists and
// fields are read when the page is collected.
void OnCommand(HWND page, int id, int code) {
    switch (id) {
    case IDC_CONTINUOUS:
        if (code == BN_CLICKED) OnContinuousClicked();
        break;
    case IDC_SENSOR_LIST:
        if (code == CBN_SELCHANGE) UpdateGapControls();
        break;
    case IDC_APPLY_SETTINGS:
        if (code == BN_CLICKED) ApplySettings(page);
        break;
    }
}

// A list the driver offers must have a choice; it becomes the index.
bool TakeListChoice(int listId, int count, std::uint8_t& index) {
    if (count == 0 || !Item(listId)) return true;
    const int at = ComboBox_GetCurSel(Item(listId));
    // A negative position means nothing is selected; index is then left unchanged.
    if (at < 0) return false;
    index = static_cast<std::uint8_t>(at);
    return true;
}

// A gap length: 0 when it is no valid length; one the record cannot hold
// is refused rather than cut.
bool TakeGapLength(HWND page, int id, std::int16_t& out) {
    int length = 0;
    if (!tg::GetDlgItemLengthConv(page, id, &length)) length = 0;
    // The record holds 16 signed bits: 32767 is taken, 40000 is refused and would otherwise become
    // -25536. On refusal the old value stays.
    if (length < INT16_MIN || length > INT16_MAX) return false;
    out = static_cast<std::int16_t>(length);
    return true;
}

void ShowRangeMessage(HWND page, int invalidText, int minimum, int maximum) {
    const std::string text =
        RangeMessage(tg::MessageText(invalidText), tg::MessageText(kMsgValueRange), minimum, maximum);
    // A null title makes Windows use its standard error caption.
    MessageBoxA(page, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// Speed, then density: each typed value must be one the driver stores and
// lie within its limits. A disabled field keeps the value the sheet chose.
bool TakeStep(HWND page, const StepCodes& c, int invalidText, std::uint8_t minimum, std::uint8_t maximum,
              std::uint8_t& stored, bool rewrite) {
    HWND field = Item(c.field);
    if (!field || !IsWindowEnabled(field)) return true;
    const std::uint8_t value = ReadStep(c, minimum, maximum);
    // The order matters: ReadStep gives the stored form, then TestStepField checks that this form
    // leads back to the typed number. The limits are compared in stored form, as the range query
    // delivered them.
    if (TestStepField(c, value, minimum, maximum, rewrite) || value < minimum || value > maximum) {
        MessageBeep(0);
        // The limits are converted like the field's value, so the message names numbers the
        // operator can type.
        ShowRangeMessage(page, invalidText, Converted(minimum, minimum, maximum, c.check),
                         Converted(maximum, minimum, maximum, c.check));
        return false;
    }
    stored = value;
    return true;
}

}  // namespace

// The bound is inclusive: a count of 3 gives "0", "1", "2", "3". This matches the driver's lists,
// whose count is the highest index.
std::vector<std::string> NumberedListEntries(int count) {
    std::vector<std::string> entries;
    for (int i = 0; i <= count; ++i) entries.push_back(std::to_string(i));
    return entries;
}

std::string RangeMessage(const std::string& invalid, const std::string& range, int minimum, int maximum) {
    char text[600] = {};
    // With "A", "B", 2 and 8 the text is "AB(2-8)!". Longer texts are cut at 599 characters.
    std::snprintf(text, sizeof text, "%s%s(%d-%d)!", invalid.c_str(), range.c_str(), minimum, maximum);
    return text;
}

void UpdateSpeedDensity(bool force, HWND) {
    SetupSheetState& st = SheetState();
    tg::LabelSettings& s = WorkingSettings();
    s.speed = ShowStep(kSpeed, s.speed, force, st.speedMin, st.speedMax);
    s.density = ShowStep(kDensity, s.density, force, st.densityMin, st.densityMax);
    // With force the whole set of driver rows is redone, and a new label also takes the driver's
    // media type and print mode. This must come before the lists are filled, since they select
    // from those values.
    if (force) {
        FoilSaverRow();
        if (NewLabel()) {
            Stock().mediaType = static_cast<std::uint8_t>(DriverQuerySetup(0, kQueryDefaultMediaType));
            Stock().printMode = static_cast<std::uint8_t>(DriverQuerySetup(0, DQ_DEFAULT_PRINT_MODE));
        }
    } else {
        FlipRow();
    }
    FillMediaTypeList();
    FillPrintModeList();
    // Comes last, since it also sets the gap rows from the final sensor selection.
    FillSensorTypeList();
}

void UpdatePropertiesRows(HWND) {
    UpdateGapControls();
}

void ShowApplySettingsButton() { Show(IDC_APPLY_SETTINGS, (DrvGetCapabilities() & DC_APPLY_SETTINGS) != 0); }

// The printer page's changes on this page: continuous row, the rows of the
// new driver, the empty labels count and the date box.
void ApplyPrinterToProperties(bool force) {
    // Must run first: it sets the continuous flag and its tick box, which the sensor list and the
    // gap rows read in the calls that follow.
    ContinuousRow();
    UpdateSpeedDensity(force, Page());
    FoilSaverRow();
    if (Page()) SetDlgItemInt(Page(), IDC_EMPTY_LABELS, WorkingSettings().emptyLabels, FALSE);
    Tick(IDC_IGNORE_DATES, (WorkingSettings().flags & kLabelIgnoreDates) != 0);
    ShowApplySettingsButton();
}

int CollectPropertiesPage() {
    HWND props = Page();
    // Without a window there is nothing to read, and the working values count as accepted.
    if (!props) return 1;
    tg::LabelSettings& s = WorkingSettings();
    tg::StockPart& stock = Stock();
    const unsigned caps2 = Caps2();
    // Values taken before a refusal stay in the working copies. That does not reach the label,
    // since the sheet remains open and a later Cancel restores the copies from the model.
    if ((caps2 & DC2_GAP_FIELD) && !TakeGapLength(props, IDC_GAP, stock.offset138)) return 0;
    if ((caps2 & DC2_GAP_OFFSET_FIELD) && !TakeGapLength(props, IDC_GAP_OFFSET, stock.offset136)) return 0;
    stock.setting144 = static_cast<std::uint8_t>((caps2 & DC2_THERMAL_PAPER) && Ticked(IDC_THERMAL_PAPER));
    stock.flip = static_cast<std::uint8_t>((caps2 & DC2_FLIP_LABEL) && Ticked(IDC_FLIP_LABEL));
    stock.setting135 = static_cast<std::uint8_t>(DriverQuerySetup(0, kQueryFoilSaver) != 0 && Ticked(IDC_FOIL_SAVER));
    // The bits this page owns; the password and page bits stay as they are.
    std::uint8_t flags = s.flags;
    // The page's bits are cleared and set anew from the controls. Flags of 0x01 with just the
    // dates box ticked become 0x02, provided the driver answers 0 for the print side.
    flags &= static_cast<std::uint8_t>(~(kLabelContinuous | kLabelIgnoreDates | tg::kLabelTwoSided));
    if (Ticked(IDC_CONTINUOUS)) flags |= kLabelContinuous;
    if (Ticked(IDC_IGNORE_DATES)) flags |= kLabelIgnoreDates;
    if (DriverQuerySetup(1, DQ_SET_PRINT_SIDE)) flags |= tg::kLabelTwoSided;
    s.flags = flags;
    const bool continuous = Continuous();
    // On continuous media there is no sensor to choose, so the list is not consulted.
    if (!continuous && DriverQuerySetup(0, DQ_SENSOR_MAX) &&
        !TakeListChoice(IDC_SENSOR_LIST, g_counts.sensors, stock.mediaTracking))
        return 0;
    if (!TakeListChoice(IDC_MEDIA_TYPE_LIST, g_counts.mediaTypes, stock.mediaType)) return 0;
    if (!TakeListChoice(IDC_PRINT_MODE_LIST, g_counts.printModes, stock.printMode)) return 0;
    int empty = 0;
    // The field admits three characters, so 256 to 999 can be typed and must be refused here; the
    // record holds one byte.
    if (!FieldNumber(IDC_EMPTY_LABELS, &empty) || empty < 0 || empty > 0xFF) return 0;
    s.emptyLabels = static_cast<std::uint8_t>(empty);
    SetupSheetState& st = SheetState();
    // Speed and density return -1, because TakeStep has already beeped and shown the range; with 0
    // CollectSetupPages would beep a second time.
    if (!TakeStep(props, kSpeed, kMsgSpeedInvalid, st.speedMin, st.speedMax, s.speed, true)) return -1;
    if (!TakeStep(props, kDensity, kMsgDensityInvalid, st.densityMin, st.densityMax, s.density, false)) return -1;
    return 1;
}

INT_PTR CALLBACK LabelPropertiesPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    // Colour messages are answered first and returned directly, since their result is a brush, not
    // a value placed in DWLP_MSGRESULT.
    if (SheetShell().DialogColor(page, msg, wp, lp, &colour)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG:
        // Must come before other page work: Page() and the helpers built on it find the controls
        // through this handle.
        SheetState().pages[kPropertiesPageIndex] = page;
        tg::LocaliseDialog(page, kPropertiesTexts);
        tg::SetDlgUnitLabels(page, kPropertiesUnits);
        SendDlgItemMessageA(page, IDC_EMPTY_LABELS, EM_LIMITTEXT, 3, 0);
        return TRUE;
    case WM_NOTIFY: {
        auto hdr = reinterpret_cast<const NMHDR*>(lp);
        if (!hdr) return FALSE;
        if (hdr->code == UDN_DELTAPOS && OnArrows(page, reinterpret_cast<const NMUPDOWN*>(lp))) {
            // A nonzero result stops the up-down control from moving its own position; the shell
            // has stepped the field already.
            SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return HandleSheetNotify(page, hdr) ? TRUE : FALSE;
    }
    case WM_COMMAND:
        OnCommand(page, LOWORD(wp), HIWORD(wp));
        return TRUE;
    }
    return FALSE;
}

}  // namespace tgprint
