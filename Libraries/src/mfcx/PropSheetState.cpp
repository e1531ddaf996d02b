/*
 * Holds the behaviour of a property sheet and its pages apart from the windows: which pages are
 * modified, when they load, and how the buttons and closing respond. A change message marks its
 * page as modified and has the sheet update its buttons; applying a page clears the mark again.
 * The sheet shares ownership of its pages, while each page points back to it through a plain
 * pointer set by AddPageState and cleared by RemovePageState.
 */
#include <mfcx/PropSheetState.h>

#include <env/ContextScope.h>

#include <algorithm>

namespace mfcx {

namespace {
constexpr const wchar_t* kPropSheetUnit = L"XPropSheet.cpp";
constexpr int kOkTextLine = 1184;
} // namespace

// The modified mark falls only when both steps succeed. Callers rely on this: a page still
// modified after an apply is one that failed.
bool CPropPageState::Apply()
{
    if (!ExchangeData(true) || !OnApplyPage())
        return false;
    m_modified = false;
    return true;
}

void CPropPageState::Load()
{
    OnLoadPage();
    ExchangeData(false);
    ApplyReadOnly();
    m_refreshPending = false;
    m_loading = false;
}

// Loads at once only on an active page without edits. Otherwise the request stays pending, so
// edits are not overwritten, and SetActive carries it out later.
void CPropPageState::Refresh()
{
    m_refreshPending = true;
    if (!m_modified && m_active)
        Load();
}

void CPropPageState::InitPage()
{
    OnInitPage();
    OnLoadPage();
    ExchangeData(false);
    if (m_readOnly)
        ApplyReadOnly();
    m_refreshPending = false;
    // Cleared last, because OnChangeMessage ignores changes while it is set; filling the controls
    // must not mark the page as modified.
    m_loading = false;
}

bool CPropPageState::SetActive(bool baseResult)
{
    m_active = baseResult;
    if (!m_modified && m_active && m_refreshPending)
        Load();
    if (m_active && m_sheet)
        m_sheet->OnPageSetActive(m_sheet->ActiveIndex());
    return m_active;
}

bool CPropPageState::KillActive()
{
    if (m_sheet)
        m_sheet->OnPageKillActive(m_sheet->ActiveIndex());
    // A wizard page may be left with invalid input. On an ordinary sheet a failed exchange keeps
    // the page active.
    if (m_sheet && m_sheet->IsWizard()) {
        m_active = false;
        return true;
    }
    const bool valid = ExchangeData(true);
    m_active = !valid;
    return valid;
}

void CPropPageState::OnChangeMessage()
{
    // Only the first change after a load or an apply does any work; later ones would find the same
    // button state.
    if (m_loading || m_modified)
        return;
    m_modified = true;
    if (m_sheet)
        m_sheet->UpdateOkButtonText();
}

bool CReadOnlyLocks::IsMarked(const void* key) const
{
    return std::find(m_marked.begin(), m_marked.end(), key) != m_marked.end();
}

void CReadOnlyLocks::Forget(const void* key)
{
    m_marked.erase(std::remove(m_marked.begin(), m_marked.end(), key), m_marked.end());
}

// Marks the controls it locks itself, so that unlocking restores just those. A check box already
// disabled before locking is not marked and stays disabled afterwards. Locking an edit twice adds
// no second mark, since it is read-only by then.
CReadOnlyLocks::SDecision CReadOnlyLocks::Decide(const void* key, EControlClass kind, bool readOnly, bool enabled,
                                                 bool editReadOnly)
{
    switch (kind) {
    case EControlClass::Untouched:
        return {};
    case EControlClass::List:
        // Lists follow the flag directly and are never marked.
        return {EChange::ListReadOnly, readOnly};
    case EControlClass::Edit:
    case EControlClass::RichEdit:
        if (readOnly && !editReadOnly) {
            m_marked.push_back(key);
            return {EChange::EditReadOnly, true};
        }
        if (!readOnly && IsMarked(key)) {
            Forget(key);
            return {EChange::EditReadOnly, false};
        }
        return {};
    case EControlClass::CheckOrRadio:
    case EControlClass::Other:
        if (readOnly && enabled) {
            m_marked.push_back(key);
            return {EChange::Enable, false};
        }
        if (!readOnly && IsMarked(key)) {
            Forget(key);
            return {EChange::Enable, true};
        }
        return {};
    }
    return {};
}

std::optional<int> DecideDefaultButton(const SDefaultButtonScene& scene, bool okShown)
{
    const int target = okShown ? sheetid::kOk : sheetid::kCancel;
    if (!scene.targetExists)
        return std::nullopt;
    // Replaces a default button that is disabled and is not the target. An enabled one is left
    // alone unless the scene says always.
    const bool replaceDisabled = scene.currentId && *scene.currentId != target && !scene.currentEnabled;
    if (scene.always || replaceDisabled)
        return target;
    return std::nullopt;
}

void CPropSheetState::AddPageState(const std::shared_ptr<CPropPageState>& page)
{
    m_pages.push_back(page);
    page->m_sheet = this;
    page->m_readOnly = m_readOnly;
}

void CPropSheetState::RemovePageState(const std::shared_ptr<CPropPageState>& page)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end())
        return;
    // The page may have been added to another sheet since; that sheet's pointer must survive.
    if ((*it)->m_sheet == this)
        (*it)->m_sheet = nullptr;
    m_pages.erase(it);
}

bool CPropSheetState::AnyPageModified() const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [](const auto& p) { return p->IsModified(); });
}

bool CPropSheetState::ApplyChanges()
{
    // A copy keeps the pages alive while they apply.
    const auto pages = m_pages;
    // Stops at the first page that fails. Pages before it stay applied, and later ones keep their
    // edits and their marks.
    for (const auto& page : pages)
        if (page->IsModified() && !page->Apply())
            return false;
    UpdateOkButtonText();
    return true;
}

void CPropSheetState::SetReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    const auto pages = m_pages;
    for (const auto& page : pages) {
        // The flag goes first, because Refresh may load the page at once and Load applies the
        // read-only state. Modified or inactive pages take it up at a later load.
        page->SetReadOnlyFlag(readOnly);
        page->Refresh();
    }
}

void CPropSheetState::RefreshPages()
{
    OnLoadSheet();
    const auto pages = m_pages;
    for (const auto& page : pages)
        if (!page->IsModified())
            page->Refresh();
}

void CPropSheetState::UpdateOkButtonText()
{
    if (IsWizard())
        return;
    const bool modified = AnyPageModified();
    const std::wstring text = env::TranslateText(OkButtonText(), kPropSheetUnit, kOkTextLine);
    if (m_okShown) {
        SetButtonText(sheetid::kOk, text);
        EnableButton(sheetid::kOk, true);
        // With nothing modified there is nothing to cancel, so only OK remains available.
        EnableButton(sheetid::kCancel, modified);
        EnableButton(sheetid::kApply, modified && m_modeless);
    } else {
        SetButtonText(sheetid::kOk, text);
        EnableButton(sheetid::kOk, false);
        EnableButton(sheetid::kCancel, true);
        EnableButton(sheetid::kApply, false);
    }
    PostSheetMessage(kMsgSetDefaultButton, 0);
}

void CPropSheetState::SetWizardButtons(uint32_t flags, bool manageCancel)
{
    PostWizardButtons(flags);
    // The finishing step of a wizard hides Cancel; the other steps show it.
    if (manageCancel)
        ShowButton(sheetid::kCancel, (flags & kWizardFinish) == 0);
}

bool CPropSheetState::OnCommand(int id)
{
    switch (id) {
    case sheetid::kOk: {
        // Taken before applying, since ApplyChanges clears the marks. A modal sheet closed by OK
        // without any edits reports kCancel.
        const bool wasModified = AnyPageModified();
        if (wasModified)
            ApplyChanges();
        // Something could not be applied, so the sheet stays open; the command still counts as
        // handled.
        if (AnyPageModified())
            return true;
        if (m_modeless)
            PostClose();
        else
            EndModal(wasModified ? sheetid::kOk : sheetid::kCancel);
        return true;
    }
    case sheetid::kCancel:
        if (IsWizard()) {
            WizardCancel();
        } else if (m_modeless) {
            PostClose();
        } else {
            EndModal(sheetid::kCancel);
        }
        return true;
    case sheetid::kApply:
        ApplyChanges();
        return true;
    case sheetid::kNext: {
        // Next applies the current page alone, while Finish applies all modified pages.
        CPropPageState* page = ActivePageState();
        if (page && page->IsModified() && !page->Apply())
            return true;
        WizardNext();
        return true;
    }
    case sheetid::kFinish:
        if (AnyPageModified())
            ApplyChanges();
        if (AnyPageModified())
            return true;
        WizardFinish();
        return true;
    default:
        return false;
    }
}

void CPropSheetState::OnClose()
{
    // A modeless sheet closes in two rounds. The first asks the pages and, if all agree, sets
    // m_closing and posts another close; the second drops the edits and hides the sheet.
    if (m_modeless && !m_closing) {
        bool agreed = true;
        const auto pages = m_pages;
        for (const auto& page : pages)
            agreed = page->OnQueryCancel() && agreed; // every page is asked
        if (agreed) {
            m_closing = true;
            PostClose();
        }
        return;
    }
    const auto pages = m_pages;
    for (const auto& page : pages)
        if (page->IsModified()) {
            // Must come before Refresh, which would not reload a page still marked as modified.
            page->ClearModified();
            page->Refresh();
        }
    UpdateOkButtonText();
    if (m_modeless) {
        m_closing = false;
        HideSheet();
    }
    if (IsWizard())
        WizardCancel();
}

bool CPropSheetState::OnEscapeKey()
{
    if (IsWizard() || AnyPageModified())
        return false;
    // With nothing modified OK has nothing to apply, so Escape just closes the sheet.
    OnCommand(sheetid::kOk);
    return true;
}

} // namespace mfcx
