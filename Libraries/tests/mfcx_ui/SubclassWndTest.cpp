/*
 * Checks how objects that hook into a window's event handling are chained. Each CRecorder writes
 * its name to a shared list when a size event passes it, and the fixture's panel adds "own" when
 * the event reaches the window itself, so the list shows who saw the event and in which order. The
 * chain is also inspected through the window map and GetNext().
 */
#include "XvfbEnvironment.h"

#include <winx/SubclassWnd.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <vector>

using namespace mfcx_ui_test;

namespace {

// Notes every size event it sees; consumes them when asked.
class CRecorder : public winx::CSubclassWnd {
public:
    // Keeps a reference: the list must outlive the recorder, as the fixture's m_seen does for
    // recorders local to a test.
    CRecorder(std::string name, std::vector<std::string>& seen) : m_name(std::move(name)), m_seen(seen) {}
    bool m_consume = false;

protected:
    // True ends the event here; the base call hands it to the next older object and at last to the
    // window.
    bool WindowProc(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_SIZE) {
            m_seen.push_back(m_name);
            if (m_consume)
                return true;
        }
        return CSubclassWnd::WindowProc(event);
    }

private:
    std::string m_name;
    std::vector<std::string>& m_seen;
};

class SubclassWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        m_frame = new wxFrame(nullptr, wxID_ANY, "Subclassing");
        m_panel = new wxPanel(m_frame);
        m_panel->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            m_seen.push_back("own");
            e.Skip();
        });
        m_panel->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
            // Destroy events travel up to parents, so one from a child window is told apart here.
            if (e.GetEventObject() == m_panel)
                m_seen.push_back("own destroy");
            e.Skip();
        });
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        if (HaveDisplay())
            Pump(30);
    }
    // Drops what earlier events left, then delivers one size event synchronously. It enters
    // through GetEventHandler(), since calling the panel directly would pass by the attached
    // objects.
    std::vector<std::string> Send()
    {
        m_seen.clear();
        wxSizeEvent size(wxSize(10, 10), m_panel->GetId());
        size.SetEventObject(m_panel);
        m_panel->GetEventHandler()->ProcessEvent(size);
        return m_seen;
    }
    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    std::vector<std::string> m_seen;
};

using V = std::vector<std::string>;

} // namespace

TEST_F(SubclassWndTest, TwoObjectsOnOneWindowTheOlderDetachedFirst)
{
    const auto& map = winx::CSubclassWnd::CSubclassWndMap::Instance();
    CRecorder older("older", m_seen), newer("newer", m_seen);
    EXPECT_EQ(older.Attach(m_panel), 1);
    EXPECT_EQ(newer.Attach(m_panel), 1);
    EXPECT_EQ(map.Head(m_panel), &newer);
    EXPECT_EQ(newer.GetNext(), &older);
    EXPECT_EQ(Send(), (V{"newer", "older", "own"})) << "the newest sees each event first";

    newer.m_consume = true;
    EXPECT_EQ(Send(), (V{"newer"})) << "a handled event goes no further";
    newer.m_consume = false;

    // The older one sits behind the head, so it is unlinked from newer's next pointer while newer
    // stays attached.
    EXPECT_EQ(older.Attach(nullptr), 1);
    EXPECT_EQ(map.Head(m_panel), &newer) << "the newer stays head";
    EXPECT_EQ(newer.GetNext(), nullptr);
    EXPECT_EQ(older.GetWindow(), nullptr);
    EXPECT_EQ(Send(), (V{"newer", "own"}));

    newer.Attach(nullptr);
    EXPECT_EQ(map.Head(m_panel), nullptr);
    EXPECT_EQ(m_panel->GetEventHandler(), m_panel) << "the window has its own handling back";
    EXPECT_EQ(Send(), (V{"own"}));
    EXPECT_EQ(newer.Attach(nullptr), 1) << "detaching a detached object does nothing";
}

TEST_F(SubclassWndTest, WindowDestroyedWhileSubclassed)
{
    const auto& map = winx::CSubclassWnd::CSubclassWndMap::Instance();
    const size_t windows = map.Size();
    CRecorder first("first", m_seen), second("second", m_seen), third("third", m_seen);
    first.Attach(m_panel);
    second.Attach(m_panel);
    third.Attach(m_panel);
    second.Attach(nullptr); // one from the middle first
    EXPECT_EQ(third.GetNext(), &first);
    EXPECT_EQ(map.Size(), windows + 1);
    m_seen.clear();
    // Deleted directly while two recorders are still attached, so they must let go of it by
    // themselves. The panel leaves its frame's children as it dies, so TearDown does not delete it
    // again.
    delete m_panel;
    EXPECT_EQ(first.GetWindow(), nullptr);
    EXPECT_EQ(third.GetWindow(), nullptr);
    EXPECT_EQ(map.Size(), windows) << "the window left the map";
    EXPECT_EQ(m_seen, (V{"own destroy"})) << "the window handled its destruction itself";
}
