/*
 * Drives the state logic of property sheets and wizards without a window. A test page can be told
 * to refuse its data exchange, its apply or a cancel, and counts the calls it gets; a test sheet
 * writes down the texts, button states and posted actions asked of its window. Most tests start
 * from a fixture with two loaded pages, the first active, send a command or a change message, and
 * compare the record. Closing a modeless sheet takes two calls of OnClose, because the first only
 * posts the second.
 */
#include <mfcx/PropSheetState.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace mfcx;

namespace {

// A page whose data exchange and storing can be made to fail; counts loads.
class CTestPage : public CPropPageState {
public:
    bool exchangeOk = true;
    bool applyOk = true;
    bool cancelOk = true;
    int loads = 0;
    int applies = 0;
    int queries = 0;
    int validations = 0;
    void OnLoadPage() override { ++loads; }
    bool OnApplyPage() override
    {
        ++applies;
        return applyOk;
    }
    bool OnQueryCancel() override
    {
        ++queries;
        return cancelOk;
    }

protected:
    // Only the saving direction counts as a validation and can fail; loading succeeds whatever
    // exchangeOk says.
    bool ExchangeData(bool save) override
    {
        if (save)
            ++validations;
        return !save || exchangeOk;
    }
};

// A sheet that records what it asks of its window.
class CTestSheet : public CPropSheetState {
public:
    using CPropSheetState::CPropSheetState;
    std::map<int, std::wstring> texts;
    std::map<int, bool> enabled;
    std::map<int, bool> shown;
    std::vector<std::string> calls;
    int active = 0;
    int endCode = 0;

    // InitPage has to follow, since a page ignores change messages until it has been initialised.
    void AddPage(const std::shared_ptr<CTestPage>& page)
    {
        AddPageState(page);
        page->InitPage();
    }
    // The cast holds because the tests add nothing but CTestPage objects to this sheet.
    CTestPage& Page(int i) const { return static_cast<CTestPage&>(*GetPageStates()[size_t(i)]); }
    // The answer of KillActive is not used here, so the switch goes through even if the old page
    // refuses; a test of the refusal calls KillActive itself.
    void Activate(int i)
    {
        // Before the first activation, active is already 0 but that page is not active yet, so
        // there is nothing to leave.
        if (CPropPageState* old = ActivePageState(); old && old->IsActive())
            old->KillActive();
        active = i;
        Page(i).SetActive(true);
    }

protected:
    void SetButtonText(int id, const std::wstring& text) override { texts[id] = text; }
    void EnableButton(int id, bool enable) override { enabled[id] = enable; }
    void ShowButton(int id, bool show) override { shown[id] = show; }
    void PostSheetMessage(uint32_t message, uintptr_t wParam) override
    {
        calls.push_back("post " + std::to_string(message) + " " + std::to_string(wParam));
    }
    void PostWizardButtons(uint32_t flags) override { calls.push_back("buttons " + std::to_string(flags)); }
    void PostClose() override { calls.push_back("close"); }
    void EndModal(int code) override
    {
        endCode = code;
        calls.push_back("end " + std::to_string(code));
    }
    void HideSheet() override { calls.push_back("hide"); }
    // Records the request first and then moves, so the entry appears on the last page too, where
    // the active page stays the same.
    void WizardNext() override
    {
        calls.push_back("next");
        if (active + 1 < int(GetPageStates().size()))
            Activate(active + 1);
    }
    void WizardFinish() override { calls.push_back("finish"); }
    void WizardCancel() override { calls.push_back("cancel"); }
    // Null while the sheet has no pages, as index 0 would then be out of range.
    CPropPageState* ActivePageState() const override
    {
        return GetPageStates().empty() ? nullptr : GetPageStates()[size_t(active)].get();
    }
    int ActiveIndex() const override { return active; }
};

// Two initialised pages in a sheet of the given kind, with page a active. The pages have to be
// added before Activate, which indexes them, and the last call gives the OK button its first text.
struct CSheetFixture {
    CTestSheet sheet;
    std::shared_ptr<CTestPage> a = std::make_shared<CTestPage>();
    std::shared_ptr<CTestPage> b = std::make_shared<CTestPage>();
    CSheetFixture(CPropSheetState::EKind kind, bool modeless) : sheet(kind, modeless)
    {
        sheet.AddPage(a);
        sheet.AddPage(b);
        sheet.Activate(0);
        sheet.UpdateOkButtonText();
    }
};

} // namespace

// The OK text, Cancel and Apply all follow from whether a page is modified, and Apply also from
// the sheet being modeless. The change is made on page a, which reports it to the sheet by itself.
TEST(PropSheetState, OkReadsCloseUntilAPageChangesThenEnablesCancelAndApply)
{
    struct {
        bool modeless;
        bool change;
        const wchar_t* text;
        bool cancel;
        bool apply;
    } const cases[] = {
        {true, false, L"Close", false, false},
        {true, true, L"OK", true, true},
        {false, true, L"OK", true, false}, // Apply only in a modeless sheet
    };
    for (const auto& c : cases) {
        CSheetFixture f(CPropSheetState::EKind::Tabbed, c.modeless);
        if (c.change)
            f.a->OnChangeMessage();
        EXPECT_EQ(f.sheet.texts[sheetid::kOk], c.text);
        EXPECT_TRUE(f.sheet.enabled[sheetid::kOk]);
        EXPECT_EQ(f.sheet.enabled[sheetid::kCancel], c.cancel);
        EXPECT_EQ(f.sheet.enabled[sheetid::kApply], c.apply);
        EXPECT_EQ(f.sheet.calls.back(), "post 32773 0"); // the default button checked again
    }
    // With OK hidden: OK disabled, Cancel enabled, Apply disabled.
    CSheetFixture f(CPropSheetState::EKind::Tabbed, true);
    // Page a is modified as well, so by the table above Apply would be enabled and OK usable if OK
    // were shown.
    f.sheet.SetOkShown(false);
    f.a->OnChangeMessage();
    f.sheet.UpdateOkButtonText();
    EXPECT_FALSE(f.sheet.enabled[sheetid::kOk]);
    EXPECT_TRUE(f.sheet.enabled[sheetid::kCancel]);
    EXPECT_FALSE(f.sheet.enabled[sheetid::kApply]);
    // A wizard's buttons are its own.
    CSheetFixture w(CPropSheetState::EKind::Wizard, true);
    w.a->OnChangeMessage();
    EXPECT_TRUE(w.sheet.texts.empty());
}

// OK applies the modified pages in order and stops at the first refusal. A modeless sheet then
// posts its close, while a modal one ends with a code that tells its caller whether anything was
// changed.
TEST(PropSheetState, OkAppliesAndClosesOnlyWhenEveryPageApplied)
{
    // Modeless: a refusing page keeps the sheet open and modified; pages after it are not applied.
    CSheetFixture f(CPropSheetState::EKind::Tabbed, true);
    f.a->OnChangeMessage();
    f.b->OnChangeMessage();
    f.a->applyOk = false;
    // True means that the command was recognised, not that the apply succeeded: page a has just
    // refused.
    EXPECT_TRUE(f.sheet.OnCommand(sheetid::kOk));
    EXPECT_TRUE(f.a->IsModified());
    EXPECT_EQ(f.b->applies, 0);
    EXPECT_EQ(std::count(f.sheet.calls.begin(), f.sheet.calls.end(), "close"), 0);
    // Invalid control data fails the apply before storing.
    f.a->applyOk = true;
    f.a->exchangeOk = false;
    f.sheet.OnCommand(sheetid::kOk);
    // Still the 1 from the refusal above: when the exchange fails, OnApplyPage is not reached, so
    // no invalid data can be stored.
    EXPECT_EQ(f.a->applies, 1);
    EXPECT_TRUE(f.a->IsModified());
    f.a->exchangeOk = true;
    f.sheet.OnCommand(sheetid::kOk);
    // Page b, held back by both failed attempts, has now been applied too.
    EXPECT_FALSE(f.sheet.AnyPageModified());
    EXPECT_EQ(f.sheet.calls.back(), "close");
    EXPECT_EQ(f.sheet.texts[sheetid::kOk], L"Close");

    // Modal: IDOK only when something had been modified.
    CSheetFixture unchanged(CPropSheetState::EKind::Tabbed, false);
    // With nothing modified, OK ends the dialog like Cancel.
    unchanged.sheet.OnCommand(sheetid::kOk);
    EXPECT_EQ(unchanged.sheet.endCode, sheetid::kCancel);
    CSheetFixture changed(CPropSheetState::EKind::Tabbed, false);
    // A change on a page that is not the active one is enough for the OK result.
    changed.b->OnChangeMessage();
    changed.sheet.OnCommand(sheetid::kOk);
    EXPECT_EQ(changed.sheet.endCode, sheetid::kOk);
    EXPECT_EQ(changed.b->applies, 1);
    CSheetFixture cancelled(CPropSheetState::EKind::Tabbed, false);
    cancelled.sheet.OnCommand(sheetid::kCancel);
    EXPECT_EQ(cancelled.sheet.endCode, sheetid::kCancel);
    EXPECT_FALSE(cancelled.sheet.OnCommand(4242)); // not a sheet command
}

// Escape acts as OK on an unchanged tabbed sheet and closes it. With changes, or in a wizard, it
// returns false and applies nothing, so a key press cannot store edits by accident.
TEST(PropSheetState, EscapeIsOkOnlyWithoutChanges)
{
    CSheetFixture f(CPropSheetState::EKind::Tabbed, true);
    f.a->OnChangeMessage();
    EXPECT_FALSE(f.sheet.OnEscapeKey());
    EXPECT_EQ(f.a->applies, 0);
    CSheetFixture clean(CPropSheetState::EKind::Tabbed, true);
    EXPECT_TRUE(clean.sheet.OnEscapeKey());
    EXPECT_EQ(clean.sheet.calls.back(), "close");
    CSheetFixture wizard(CPropSheetState::EKind::Wizard, true);
    EXPECT_FALSE(wizard.sheet.OnEscapeKey());
}

// The first OnClose asks the pages and, if none refuses, sets the closing state and posts a close;
// the second, arriving from that post, discards the changes and hides the sheet. A refusal leaves
// the state and the changes as they were.
TEST(PropSheetState, ModelessCloseAsksEveryPageOnceThenHidesWithChangesDiscarded)
{
    CSheetFixture f(CPropSheetState::EKind::Tabbed, true);
    f.a->OnChangeMessage();
    // Setting up the fixture may already have loaded the page, so the test compares with this
    // count instead of a fixed number.
    const int loadsBefore = f.a->loads;
    f.a->cancelOk = false;
    f.sheet.OnClose();
    EXPECT_EQ(f.a->queries, 1);
    EXPECT_EQ(f.b->queries, 1); // asked even after the refusal
    EXPECT_FALSE(f.sheet.IsClosing());
    EXPECT_TRUE(f.a->IsModified());

    f.a->cancelOk = true;
    f.sheet.calls.clear();
    f.sheet.OnClose(); // first pass: asks, then posts the close again
    EXPECT_TRUE(f.sheet.IsClosing());
    EXPECT_EQ(f.sheet.calls, std::vector<std::string>{"close"});
    f.sheet.OnClose(); // the posted close: no second question
    // One question from the refused attempt and one from the accepted one; the posted close adds
    // none.
    EXPECT_EQ(f.a->queries, 2);
    EXPECT_EQ(f.b->queries, 2);
    EXPECT_FALSE(f.a->IsModified());
    EXPECT_EQ(f.a->loads, loadsBefore + 1); // the active page reloaded its data
    EXPECT_FALSE(f.sheet.IsClosing());
    EXPECT_EQ(f.sheet.calls.back(), "hide");
    EXPECT_EQ(f.sheet.texts[sheetid::kOk], L"Close");

    // A modeless wizard is cancelled by the toolkit after hiding.
    CSheetFixture w(CPropSheetState::EKind::Wizard, true);
    // Two calls again: the first asks and posts, the second does the closing.
    w.sheet.OnClose();
    w.sheet.OnClose();
    EXPECT_EQ(w.sheet.calls.back(), "cancel");
}

// Next and Finish store modified pages and are stopped by a refusal. A page without changes is
// left without its data being checked, so a user can pass through a page that is not filled in
// yet.
TEST(PropSheetState, WizardNextAppliesAModifiedPageAndMovesOnUnvalidatedOtherwise)
{
    CSheetFixture f(CPropSheetState::EKind::Wizard, true);
    f.a->OnChangeMessage();
    f.a->applyOk = false;
    f.sheet.OnCommand(sheetid::kNext);
    // The refused apply comes before WizardNext, so the sheet has not moved.
    EXPECT_EQ(f.sheet.active, 0);
    EXPECT_TRUE(f.a->IsModified());
    f.a->applyOk = true;
    f.sheet.OnCommand(sheetid::kNext);
    EXPECT_EQ(f.sheet.active, 1);
    EXPECT_FALSE(f.a->IsModified());

    // An unchanged page with invalid data: moved on, never validated.
    CSheetFixture g(CPropSheetState::EKind::Wizard, true);
    g.a->exchangeOk = false;
    g.sheet.OnCommand(sheetid::kNext);
    EXPECT_EQ(g.sheet.active, 1);
    EXPECT_EQ(g.a->validations, 0);
    EXPECT_FALSE(g.a->IsActive());

    // Finish applies every modified page first.
    g.b->OnChangeMessage();
    g.b->applyOk = false;
    g.sheet.OnCommand(sheetid::kFinish);
    // The refusal of b has to keep the finish from being requested at all.
    EXPECT_NE(g.sheet.calls.back(), "finish");
    g.b->applyOk = true;
    g.sheet.OnCommand(sheetid::kFinish);
    EXPECT_EQ(g.sheet.calls.back(), "finish");
    g.sheet.OnCommand(sheetid::kCancel);
    EXPECT_EQ(g.sheet.calls.back(), "cancel");
}

// The second argument decides whether Cancel is touched: with true it is hidden when Finish is
// among the flags and shown when it is not, with false it is left alone.
TEST(PropSheetState, FinishAmongTheWizardButtonsHidesCancel)
{
    CSheetFixture f(CPropSheetState::EKind::Wizard, true);
    f.sheet.SetWizardButtons(kWizardBack | kWizardFinish, true);
    // The two flags joined by or, written as a decimal number.
    EXPECT_EQ(f.sheet.calls.back(), "buttons 5");
    EXPECT_FALSE(f.sheet.shown.at(sheetid::kCancel));
    f.sheet.SetWizardButtons(kWizardBack | kWizardNext, true);
    EXPECT_TRUE(f.sheet.shown.at(sheetid::kCancel));
    // Emptied so that a call of ShowButton, for either state, would leave an entry.
    f.sheet.shown.clear();
    f.sheet.SetWizardButtons(kWizardFinish, false);
    EXPECT_TRUE(f.sheet.shown.empty());
}

// The target is OK, or Cancel while OK is hidden. A result without a value means that the default
// button stays as it is.
TEST(PropSheetState, DefaultButtonRule)
{
    // The scene holds, in order: whether the default is set regardless of the present one, whether
    // the target is available, the id of the present default if there is one, and whether that
    // button is enabled. So with 1234 as default, OK is made the default if 1234 is disabled, and
    // nothing happens if it is enabled.
    struct {
        bool okShown;
        SDefaultButtonScene scene;
        std::optional<int> made;
    } const cases[] = {
        {true, {true, true, std::nullopt, true}, sheetid::kOk},       // always
        {false, {true, true, sheetid::kOk, true}, sheetid::kCancel},  // OK hidden: Cancel
        {true, {true, false, std::nullopt, true}, std::nullopt},      // no target
        {true, {false, true, 1234, false}, sheetid::kOk},             // a disabled default replaced
        {true, {false, true, 1234, true}, std::nullopt},              // an enabled one stays
        {true, {false, true, sheetid::kOk, false}, std::nullopt},     // already the target
        {true, {false, true, std::nullopt, true}, std::nullopt},      // none and not needed
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideDefaultButton(c.scene, c.okShown), c.made);
}

// Filling the controls during loading sends change messages too, so they must not count before
// InitPage. After that the first message marks the page and updates the sheet, and later ones
// change nothing.
TEST(PropPageState, ChangeMessagesMarkTheLoadedPageOnce)
{
    CTestSheet sheet(CPropSheetState::EKind::Tabbed, true);
    auto page = std::make_shared<CTestPage>();
    // Added without the AddPage helper, which would initialise the page at once.
    sheet.AddPageState(page);
    page->OnChangeMessage(); // still loading
    EXPECT_FALSE(page->IsModified());
    EXPECT_TRUE(sheet.texts.empty());
    page->InitPage();
    sheet.Activate(0);
    page->OnChangeMessage();
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(sheet.texts[sheetid::kOk], L"OK");
    sheet.texts.clear();
    page->OnChangeMessage();
    EXPECT_TRUE(sheet.texts.empty()); // the sheet is not updated again
}

// A refresh loads at once only if the page may be reloaded; otherwise it is remembered. Loading on
// activation uses up the request, and several activations do not repeat it.
TEST(PropPageState, RefreshOfAnInactivePageWaitsForItsActivationAndLoadsOnce)
{
    CSheetFixture f(CPropSheetState::EKind::Tabbed, true);
    const int loads = f.b->loads;
    f.b->Refresh();
    EXPECT_EQ(f.b->loads, loads);
    EXPECT_TRUE(f.b->IsRefreshPending());
    f.sheet.Activate(1);
    EXPECT_EQ(f.b->loads, loads + 1);
    // Leaving and coming back shows that the request was cleared by the load and not just hidden.
    f.sheet.Activate(0);
    f.sheet.Activate(1);
    EXPECT_EQ(f.b->loads, loads + 1);
    // A modified page keeps the request.
    f.b->OnChangeMessage();
    // Page b is active here, but a reload would overwrite the user's edits, so the request waits.
    f.b->Refresh();
    EXPECT_EQ(f.b->loads, loads + 1);
    EXPECT_TRUE(f.b->IsRefreshPending());
    // Read-only mode reaches every page and reloads the unchanged active one.
    f.sheet.SetReadOnly(true);
    EXPECT_TRUE(f.a->IsReadOnly());
    EXPECT_TRUE(f.b->IsReadOnly());
}

// Both sheets hold the same invalid page; only the kind of sheet decides. The tabbed page keeps
// its active state until its data is valid, whereas the wizard page does not run the exchange.
TEST(PropPageState, LeavingAWizardPageNeverValidatesButATabbedPageStaysWhenInvalid)
{
    CSheetFixture w(CPropSheetState::EKind::Wizard, true);
    w.a->exchangeOk = false;
    EXPECT_TRUE(w.a->KillActive());
    EXPECT_EQ(w.a->validations, 0);
    CSheetFixture t(CPropSheetState::EKind::Tabbed, true);
    t.a->exchangeOk = false;
    EXPECT_FALSE(t.a->KillActive());
    EXPECT_TRUE(t.a->IsActive());
    t.a->exchangeOk = true;
    EXPECT_TRUE(t.a->KillActive());
    EXPECT_FALSE(t.a->IsActive());
}

// Locking marks the controls it changes, and unlocking gives back only marked ones. A control that
// was disabled or read-only beforehand therefore stays so when read-only mode ends.
TEST(PropPageState, ReadOnlyUnlocksOnlyWhatThePageLocked)
{
    using E = CReadOnlyLocks::EChange;
    CReadOnlyLocks locks;
    // Only the addresses are used, as keys for the marks; the values are never read.
    int edit, readOnlyEdit, check, disabledCheck, push, list, other;
    // The expected decisions for locking and then unlocking. The value is the state to set, so a
    // locked edit gets read-only true but a locked check box gets enabled false; an empty decision
    // means hands off.
    struct SControl {
        const void* key;
        EControlClass kind;
        bool enabled;
        bool editReadOnly;
        CReadOnlyLocks::SDecision on, off;
    } const controls[] = {
        {&edit, EControlClass::Edit, true, false, {E::EditReadOnly, true}, {E::EditReadOnly, false}},
        {&readOnlyEdit, EControlClass::Edit, true, true, {}, {}},
        {&check, EControlClass::CheckOrRadio, true, false, {E::Enable, false}, {E::Enable, true}},
        {&disabledCheck, EControlClass::CheckOrRadio, false, false, {}, {}},
        {&push, EControlClass::Untouched, true, false, {}, {}},
        {&list, EControlClass::List, true, false, {E::ListReadOnly, true}, {E::ListReadOnly, false}},
        {&other, EControlClass::Other, true, false, {E::Enable, false}, {E::Enable, true}},
    };
    for (const auto& c : controls) {
        // This pass must come first and use the same object, since it leaves the marks that the
        // next loop reads.
        const auto d = locks.Decide(c.key, c.kind, true, c.enabled, c.editReadOnly);
        EXPECT_EQ(d.change, c.on.change);
        EXPECT_EQ(d.value, c.on.value);
    }
    for (const auto& c : controls) {
        // After locking the controls are disabled or read-only; unlocking looks at the marks.
        const auto d = locks.Decide(c.key, c.kind, false, false, true);
        // The check box locked here and the one disabled before now look the same to Decide; only
        // the mark tells them apart.
        EXPECT_EQ(d.change, c.off.change);
        EXPECT_EQ(d.value, c.off.value);
    }
    // Unlocking also removes the mark, so the next locking starts afresh.
    EXPECT_FALSE(locks.IsMarked(&edit));
}
