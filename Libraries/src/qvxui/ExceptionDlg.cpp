/*
 * Shows an exception in a modal dialog with a problem text, an expandable detail text and, on
 * request, a question about carrying on. The ShowExceptionDlg overloads turn the exception and its
 * context trail into texts, and the dialog then fills its boxes, measures them and lets
 * ComputeExceptionLayout place the controls. Measuring reads the text in the boxes, so filling
 * comes first. Expanding or collapsing the details runs the same measuring and placing again.
 * Tickers are suspended for as long as the dialog object exists.
 */
#include <qvxui/ExceptionDlg.h>

#include <env/ContextScope.h>
#include <mfcx/DlgPositioner.h>
#include <mfcx/IconWnd.h>
#include <mfcx/LogFontWnd.h>
#include <mfcx/MessageBox.h>
#include <mfcx/XRichEditCtrl.h>
#include <mfcx/XWinApp.h>
#include <plat/Text.h>
#include <winx/Ticker.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/settings.h>

#include <exception>

namespace qvxui {

namespace {

// TE passes this unit name and one of the numbers below to env::TranslateText along with the
// English text, so text and number belong together and should be changed with care.
constexpr const wchar_t* kDialogUnit = L"ExceptionDlg.cpp";
constexpr int kYesLine = 40;
constexpr int kCloseLine = 41;
constexpr int kHelpLine = 42;
constexpr int kMoreLine = 44;
constexpr int kCopySendLine = 45;
constexpr int kQuestionLine = 330;
constexpr int kNoLine = 331;
constexpr int kLessLine = 420;
constexpr int kBannerLine = 430;
constexpr int kSupportFailureLine = 460;

constexpr uint32_t kProblemBoxStyle = 0x110884;
constexpr uint32_t kDetailBoxStyle = 0x3108C4;
constexpr uint32_t kQuestionBoxStyle = 0x10884;
constexpr uint32_t kBannerStyle = 0x0800;
// The system colour of button faces, the boxes' background.
constexpr int kButtonFaceColour = 15;
// The help prompt's offset on the application object.
constexpr uint32_t kHelpPromptBase = 0x30000;
// Pixels around a box's text beyond what the toolkit reports.
constexpr int kBoxPadding = 6;
// Placement beside the parent window.
constexpr int kPlacementMode = 6;

std::wstring TE(const wchar_t* text, int line)
{
    return env::TranslateText(text, kDialogUnit, line);
}

// Creates every control the dialog may need, whether or not it will be shown; ApplyLayout later
// moves or hides them. The sizes of Close, Copy / Send and Help still matter, because
// MeasureLayout reads them back, and the size of Close also serves for Yes and More. The box and
// banner texts are empty here and set later.
mfcx::CDynamicDialog::CTemplate ExceptionTemplate()
{
    using namespace mfcx::dlgstyle;
    mfcx::CDynamicDialog::CTemplate t(0, 0, 319, 186);
    t.AddButton(TE(L"Yes", kYesLine), CExceptionDlg::kYesId, 109, 165, 50, 14, 0, 0);
    t.AddButton(TE(L"Close", kCloseLine), CExceptionDlg::kCloseId, 173, 165, 50, 14, 0, 0);
    t.AddButton(TE(L"Help", kHelpLine), CExceptionDlg::kHelpId, 262, 92, 50, 14, 0, 0);
    t.AddItem(L"", CExceptionDlg::kProblemBoxId, L"RichEdit20A", kProblemBoxStyle, 39, 7, 181, 65, 0, 0);
    t.AddButton(TE(L"More >>", kMoreLine), CExceptionDlg::kMoreId, 262, 7, 50, 14, 0, 0);
    t.AddButton(TE(L"Copy / Send to Support", kCopySendLine), CExceptionDlg::kCopySendId, 262, 28, 50, 24, 0, 0,
                false, true);
    t.AddItem(L"", CExceptionDlg::kDetailBoxId, L"RichEdit20A", kDetailBoxStyle, 7, 81, 213, 14, 0, 0);
    t.AddItem(L"", CExceptionDlg::kQuestionBoxId, L"RichEdit20A", kQuestionBoxStyle, 7, 114, 213, 14, 0, 0);
    t.AddIcon(CExceptionDlg::kIconId, 7, 7, 20, 20, 0, 0);
    t.AddStatic(L"", CExceptionDlg::kBannerId, kBannerStyle, 0, 39, 7, 181, 9, 0, 0);
    return t;
}

// Puts the break between lines only, since RequestedSize would count a trailing one as an
// additional empty line.
std::wstring JoinLines(const std::vector<std::wstring>& lines)
{
    std::wstring out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += L'\n';
        out += lines[i];
    }
    return out;
}

// The size a read-only box needs to show its lines whole.
SLayoutSize RequestedSize(const wxTextCtrl* box)
{
    // A missing or empty box asks for no room at all, not even for its frame.
    if (!box)
        return {};
    const wxString value = box->GetValue();
    if (value.empty())
        return {};
    int widest = 0, lines = 0;
    // Starting from the font's height gives blank lines a full line even if the toolkit measures
    // no height for empty text.
    int lineHeight = box->GetCharHeight();
    size_t start = 0;
    // The comparison includes the end of the text, so the part after the last break counts too.
    // For "a\n" the first pass measures "a" and moves start to 2, which equals the size; the
    // second pass counts an empty line, giving two.
    while (start <= value.size()) {
        size_t end = value.find('\n', start);
        if (end == wxString::npos)
            end = value.size();
        int w = 0, h = 0;
        box->GetTextExtent(value.substr(start, end - start), &w, &h);
        widest = std::max(widest, w);
        lineHeight = std::max(lineHeight, h);
        ++lines;
        start = end + 1;
    }
    // The text, the view's own padding and the frame around it.
    const wxSize frame = box->GetSize() - box->GetClientSize();
    const wxSize size = box->GetSizeFromTextSize(widest, lines * lineHeight) + frame + wxSize(kBoxPadding, kBoxPadding);
    return {size.x, size.y};
}

// Puts the application's earlier help prompt back when DoModal is left, by an exception as well.
// While app is null it does nothing.
struct SHelpPromptScope {
    mfcx::CXWinApp* app = nullptr;
    uint32_t previous = 0;
    ~SHelpPromptScope()
    {
        if (app)
            app->SetHelpPrompt(previous);
    }
};

} // namespace

// The dialog keeps the support action as a plain pointer and does not delete it, so the caller has
// to keep it alive until the dialog is gone.
CExceptionDlg::CExceptionDlg(bool ask, const SExceptionTexts& texts, uint32_t iconId, CSupportAction* supportAction,
                             uint32_t helpPromptId, wxWindow* parent, bool mustClose)
    : CDynamicDialog(ExceptionTemplate(), parent),
      m_texts(texts),
      m_ask(ask),
      m_mustClose(mustClose),
      m_iconId(iconId),
      m_helpPromptId(helpPromptId),
      m_supportAction(supportAction)
{
    // Balanced by the call in the destructor; the two must stay paired, or the tickers would
    // remain suspended after the dialog.
    winx::CTicker_Base::Suspend(true);
    // Button events travel up from the child controls to the dialog, so one binding serves all the
    // buttons and OnCommand tells them apart by ID.
    Bind(wxEVT_BUTTON, &CExceptionDlg::OnCommand, this);
}

CExceptionDlg::~CExceptionDlg()
{
    Unbind(wxEVT_BUTTON, &CExceptionDlg::OnCommand, this);
    winx::CTicker_Base::Suspend(false);
}

// Replaces the three text boxes and the banner with controls of their own classes and leaves the
// other items to the base class.
wxWindow* CExceptionDlg::CreateItem(const CItem& item, const wxRect& rect)
{
    switch (item.controlId) {
    case kProblemBoxId:
    case kDetailBoxId:
    case kQuestionBoxId: {
        auto* box = new mfcx::CXRichEditCtrl();
        // Without wrapping, a line of text is a line on screen, which RequestedSize relies on when
        // it counts line breaks to find the height.
        long style = wxTE_READONLY | wxTE_DONTWRAP;
        if (item.style & mfcx::dlgstyle::kVScroll)
            style |= wxVSCROLL;
        box->Create(this, item.controlId, rect.GetPosition(), rect.GetSize(), style);
        box->SetBackgroundSysColor(kButtonFaceColour);
        return box;
    }
    case kBannerId: {
        auto* banner = new mfcx::CBigBoldFontWnd();
        // The template's height is ignored in favour of kBannerHeight, the height the layout gives
        // the banner too.
        banner->Create(this, item.controlId, wxString(), rect.GetPosition(), wxSize(rect.width, kBannerHeight));
        return banner;
    }
    default:
        return CDynamicDialog::CreateItem(item, rect);
    }
}

int CExceptionDlg::DoModal()
{
    SHelpPromptScope prompt;
    // The prompt is changed only when there is a main window other than this dialog. A prompt ID
    // of 0x65, for example, is set as 0x30065.
    if (m_helpPromptId != 0) {
        auto* app = dynamic_cast<mfcx::CXWinApp*>(wxTheApp);
        if (app && app->GetTopWindow() && app->GetTopWindow() != this) {
            prompt.app = app;
            prompt.previous = app->GetHelpPrompt();
            app->SetHelpPrompt(m_helpPromptId + kHelpPromptBase);
        }
    }
    const int result = CDynamicDialog::DoModal();
    // Close, No and the close box end the dialog as Cancel does.
    return result == kCloseId ? kIdNo : result;
}

bool CExceptionDlg::OnInitDialog()
{
    CDynamicDialog::OnInitDialog();
    if (wxTheApp)
        SetTitle(wxTheApp->GetAppDisplayName());
    // The order matters: ApplyLayout sizes each box by the text it already holds.
    FillBoxes();
    ApplyLayout();
    return true;
}

void CExceptionDlg::FillBoxes()
{
    // ChangeValue sets the text without sending a text-changed event, which SetValue would do.
    if (auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(kProblemBoxId)))
        box->ChangeValue(JoinLines(ProblemBoxLines(m_texts)));
    if (auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(kDetailBoxId)))
        box->ChangeValue(JoinLines(DetailBoxLines(m_texts)));
    // Without a question the box stays empty and the layout leaves it out. With one, Close becomes
    // the No button but keeps its ID, so its handling does not change.
    if (m_ask) {
        if (auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(kQuestionBoxId)))
            box->ChangeValue(TE(L"Do you want to attempt the remaining operations?", kQuestionLine));
        if (wxWindow* close = FindWindow(kCloseId))
            close->SetLabel(TE(L"No", kNoLine));
    }
}

// Gathers what the layout needs in pixels, so that ComputeExceptionLayout can work without
// touching a window. It also runs after a resize; the button sizes it reads then are the ones the
// layout set from the earlier measurement, so they do not drift.
SExceptionLayoutInput CExceptionDlg::MeasureLayout() const
{
    SExceptionLayoutInput in;
    auto* self = const_cast<CExceptionDlg*>(this);
    const wxSize margin = self->ConvertDialogToPixels(wxSize(7, 7));
    in.mx = margin.x;
    in.my = margin.y;
    if (const wxWindow* close = FindWindow(kCloseId)) {
        in.bw = close->GetSize().x;
        in.bh = close->GetSize().y;
    }
    if (const wxWindow* copy = FindWindow(kCopySendId))
        in.copyHeight = copy->GetSize().y;
    if (const wxWindow* help = FindWindow(kHelpId))
        in.helpHeight = help->GetSize().y;
    // The two limits apply to different widths: minW is the least room for the text beside the
    // button column, while maxW caps the whole client area.
    in.minW = self->ConvertDialogToPixels(wxSize(205, 0)).x;
    in.maxW = self->ConvertDialogToPixels(wxSize(400, 0)).x;
    in.problem = RequestedSize(dynamic_cast<const wxTextCtrl*>(FindWindow(kProblemBoxId)));
    in.detail = RequestedSize(dynamic_cast<const wxTextCtrl*>(FindWindow(kDetailBoxId)));
    in.question = RequestedSize(dynamic_cast<const wxTextCtrl*>(FindWindow(kQuestionBoxId)));
    // GetMetric returns -1 for a metric the platform does not supply; the floor of 0 keeps that
    // from shrinking the boxes.
    in.hScroll = std::max(0, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, self));
    in.vScroll = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, self));
    // A zero icon or help ID and a null support action mean that the part is absent, and the
    // layout then reserves no room for it.
    in.icon = m_iconId != 0;
    in.ask = m_ask;
    in.mustClose = m_mustClose;
    in.support = m_supportAction != nullptr;
    in.help = m_helpPromptId != 0;
    in.expanded = m_expanded;
    return in;
}

// Used for the first display and after each toggle, so it has to set both states of whatever can
// change, such as showing and hiding the detail box.
void CExceptionDlg::ApplyLayout()
{
    m_layout = ComputeExceptionLayout(MeasureLayout());
    // The entries point into m_layout, so it must not be replaced while the loop runs.
    const std::pair<int, const SLayoutRect*> places[] = {
        {kProblemBoxId, &m_layout.problem}, {kDetailBoxId, &m_layout.detail}, {kQuestionBoxId, &m_layout.question},
        {kMoreId, &m_layout.more},          {kCopySendId, &m_layout.copy},    {kHelpId, &m_layout.help},
        {kYesId, &m_layout.yes},            {kCloseId, &m_layout.close},      {kIconId, &m_layout.icon},
        {kBannerId, &m_layout.banner}};
    SetClientSize(m_layout.client.cx, m_layout.client.cy);
    for (const auto& [id, rect] : places) {
        wxWindow* window = FindWindow(id);
        if (!window)
            continue;
        // The layout leaves the rectangles of absent parts unset; such a control is hidden rather
        // than placed.
        if (rect->IsShown()) {
            window->SetSize(rect->left, rect->top, rect->Width(), rect->Height());
            window->Show();
        } else {
            window->Hide();
        }
    }
    // These are the two boxes the layout may make shorter than their text, so they are scrolled
    // back to the first line. The question box gets its full height.
    for (const int id : {kProblemBoxId, kDetailBoxId})
        if (auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(id)))
            box->ShowPosition(0);
    if (wxWindow* more = FindWindow(kMoreId))
        more->SetLabel(m_expanded ? TE(L"Less <<", kLessLine) : TE(L"More >>", kMoreLine));
    if (auto* icon = dynamic_cast<mfcx::CIconWnd*>(FindWindow(kIconId)); icon && m_iconId)
        icon->SetIcon(mfcx::CIconHolder(uint16_t(m_iconId), 2, {kIconSide, kIconSide}), {kIconSide, kIconSide},
                      mfcx::CIconWnd::kDrawNormal);
    if (wxWindow* banner = FindWindow(kBannerId); banner && m_mustClose)
        banner->SetLabel(TE(L"The application must close due to an error", kBannerLine));
    // Positioning comes last because it depends on the dialog's final size.
    mfcx::CDlgPositioner(kPlacementMode).Position(this, GetParent(), true);
}

void CExceptionDlg::ToggleExpanded()
{
    m_expanded = !m_expanded;
    ApplyLayout();
}

// Success returns from inside the try block; each handler only picks a message, which is shown
// after the handlers. The dialog stays open either way, so the user can try again or go on
// reading.
void CExceptionDlg::SendToSupport()
{
    if (!m_supportAction)
        return;
    std::wstring problem;
    try {
        m_supportAction->Execute(m_texts.report);
        return;
    } catch (const env::CExceptionBase& e) {
        problem = e.GetProblem();
    } catch (const env::CExceptionWin32& e) {
        problem = e.GetProblem();
    } catch (const std::exception& e) {
        problem = plat::text::FromUtf8(e.what());
    }
    // The failure is reported here; its trail must not reach a later report.
    env::TakeContextTrail(env::ThreadContextTrail());
    // An exception without a problem text still gets a message, the general one.
    mfcx::ShowMessageBox(problem.empty() ? TE(L"The support message could not be made.", kSupportFailureLine) : problem,
                         mfcx::kMbOk | mfcx::kMbIconError);
}

// Shared by the Close button and cancelling, so both give the caller the same answer as No.
void CExceptionDlg::OnCancel()
{
    EndDialog(kIdNo);
}

void CExceptionDlg::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case kMoreId:
        ToggleExpanded();
        break;
    case kYesId:
        EndDialog(kIdYes);
        break;
    case kCopySendId:
        SendToSupport();
        break;
    case kHelpId:
        // The main window receives this as its own Help menu command. The event is queued, not
        // handled on the spot, and the queue takes ownership of it, so it must not be deleted
        // here.
        if (wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr; main && main != this)
            wxQueueEvent(main, new wxCommandEvent(wxEVT_MENU, wxID_HELP));
        break;
    case kCloseId:
        OnCancel();
        break;
    default:
        // Lets other handlers see buttons this dialog does not know.
        event.Skip();
    }
}

// The trail comes from the caller and is only read here. The overload below does the same for the
// other exception type, so the two should change together.
SExceptionTexts ExceptionTextsOf(const env::CExceptionBase& exception, const env::CContextTrail& trail)
{
    return BuildExceptionTexts(exception.GetProblem(), exception.GetDetail(), env::FormatException(exception), trail);
}

SExceptionTexts ExceptionTextsOf(const env::CExceptionWin32& exception, const env::CContextTrail& trail)
{
    return BuildExceptionTexts(exception.GetProblem(), exception.GetDetail(), env::FormatException(exception), trail);
}

namespace {

int RunExceptionDlg(bool ask, const SExceptionTexts& texts, uint32_t iconId, CExceptionDlg::CSupportAction* action,
                    uint32_t helpPromptId, wxWindow* parent, bool mustClose)
{
    // Modal and on the stack: the tickers run again as soon as it is gone.
    CExceptionDlg dialog(ask, texts, iconId, action, helpPromptId, parent, mustClose);
    return dialog.DoModal();
}

} // namespace

// Yes gives kIdYes; Close, No and cancelling give kIdNo. The optional parts follow from the
// arguments: a zero iconId or helpPromptId or a null supportAction leaves that part out, and
// mustClose adds the banner.
int ShowExceptionDlg(bool ask, const env::CExceptionBase& exception, const env::CContextTrail& trail,
                     uint32_t iconId, CExceptionDlg::CSupportAction* supportAction, uint32_t helpPromptId,
                     wxWindow* parent, bool mustClose)
{
    return RunExceptionDlg(ask, ExceptionTextsOf(exception, trail), iconId, supportAction, helpPromptId, parent,
                           mustClose);
}

int ShowExceptionDlg(bool ask, const env::CExceptionWin32& exception, const env::CContextTrail& trail,
                     uint32_t iconId, CExceptionDlg::CSupportAction* supportAction, uint32_t helpPromptId,
                     wxWindow* parent, bool mustClose)
{
    return RunExceptionDlg(ask, ExceptionTextsOf(exception, trail), iconId, supportAction, helpPromptId, parent,
                           mustClose);
}

} // namespace qvxui
