// What the window tests of the folder and file controls share: a private
// temporary folder with a "store" folder in it, the programs' message boxes
// recorded, and the wizard sheet a test made destroyed at its end.
#pragma once

#include "RecordedMessageBoxes.h"
#include "XvfbEnvironment.h"

#include <mfcx/MessageBox.h>
#include <mfcx/XPropSheet.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace mfcx_ui_test {

class CPathCtrlTestFixture : public ::testing::Test {
protected:
    // The folder's name: the prefix and the process id.
    explicit CPathCtrlTestFixture(const char* prefix)
        : m_dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid())))
    {
    }
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "store");
        FillFolder();
        m_previous = mfcx::SetMessageBoxes(&m_boxes);
    }
    void TearDown() override
    {
        if (!HaveDisplay())
            return;
        mfcx::SetMessageBoxes(m_previous);
        if (m_sheet && !m_sheet->IsBeingDeleted())
            m_sheet->Destroy();
        Pump(100);
        std::filesystem::remove_all(m_dir);
    }
    // What a test folder holds besides "store".
    virtual void FillFolder() {}
    std::wstring Path(const char* rel) const { return (m_dir / rel).wstring(); }

    std::filesystem::path m_dir;
    CRecordedMessageBoxes m_boxes;
    mfcx::CMessageBoxes* m_previous = nullptr;
    mfcx::CXPropSheet* m_sheet = nullptr;
};

} // namespace mfcx_ui_test
