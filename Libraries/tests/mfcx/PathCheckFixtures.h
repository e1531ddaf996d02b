// What the path-control tests share: a scratch folder of each test's own
// and a host of the state machine that records what the control would do.
#pragma once

#include <mfcx/FileCheck.h>
#include <mfcx/PathCheckController.h>

#include <file/FileName.h>

#include <any>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace mfcx_test {

// A folder of its own for each test, removed afterwards.
struct SScratch {
    std::filesystem::path dir;
    explicit SScratch(const char* name)
        : dir(std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~SScratch() { std::filesystem::remove_all(dir); }
    std::wstring Path(const std::string& rel = "") const { return (dir / rel).wstring(); }
};

class CFakeHost : public mfcx::IPathCheckHost {
public:
    struct SPost {
        uint32_t message;
        int wParam;
        std::wstring text;
    };
    std::wstring text;
    // The folder control's checked form (separator added), else the file
    // control's (trimmed).
    bool asFolder = true;
    bool shown = true;
    // Yes/No answers in turn; answerYes once they run out.
    std::vector<int> answers;
    bool answerYes = false;
    std::vector<bool> looks; // true: the invalid look
    std::vector<SPost> posts;
    // The findings of the posts that carried any, in turn.
    std::vector<std::any> findings;
    std::vector<std::wstring> warnings, questions;
    std::vector<double> checkStarts, recheckStarts;
    int checkStops = 0;
    std::vector<std::shared_ptr<mfcx::CCheckJob>> jobs;
    std::vector<std::pair<int, std::wstring>> stored;

    std::wstring GetCheckedText() const override
    {
        if (!asFolder)
            return mfcx::TrimmedPathText(text);
        return text.empty() ? text : file::CFolderName(text).AsString();
    }
    bool IsShownToUser() const override { return shown; }
    void ShowInvalidLook(bool invalid) override { looks.push_back(invalid); }
    void PostToOwner(uint32_t message, int wParam, const std::wstring& t) override
    {
        posts.push_back({message, wParam, t});
    }
    void PostFindingsToOwner(uint32_t message, int wParam, const std::wstring& t, std::any found) override
    {
        posts.push_back({message, wParam, t});
        findings.push_back(std::move(found));
    }
    void SelectAllAndFocus() override {}
    void StartCheckTicker(double s) override { checkStarts.push_back(s); }
    void StopCheckTicker() override { ++checkStops; }
    void StartRecheckTicker(double s) override { recheckStarts.push_back(s); }
    void StopRecheckTicker() override {}
    void StartWorker(std::shared_ptr<mfcx::CCheckJob> job) override { jobs.push_back(std::move(job)); }
    void StoreNamedEntry(int index, const std::wstring& t) override { stored.push_back({index, t}); }
    bool AskYesNo(const std::wstring& q) override
    {
        questions.push_back(q);
        if (answers.empty())
            return answerYes;
        const bool yes = answers.front() != 0;
        answers.erase(answers.begin());
        return yes;
    }
    void ShowWarning(const std::wstring& t) override { warnings.push_back(t); }
};

} // namespace mfcx_test
