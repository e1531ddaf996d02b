// How the command-line tools begin and end, one shape for all of them:
// "--help" (or "-h") as the only argument prints the tool's usage on
// standard output and exits 0; a wrong call prints what is wrong and the
// usage on standard error and exits 2; any exception that leaves the tool's
// work is reported on standard error and the tool exits 1. The report is the
// exception's problem and detail: the platform's file, archive, framework
// and COM exceptions and standard exceptions are converted as every unit
// converts them, so the text names the file behind the failure; the
// thread's context follows, one entry a line. Where in our sources a
// failure arose means nothing to the user and is never shown.
//
// The words of a command are read strictly (CCommandLine): an option may
// stand before, between or after the command's other words and is always
// taken as the option; a word that looks like an option and is none of the
// command's is a wrong call, never a path; "--" ends the options, for a
// path that begins with "-". A number is a number as a whole, in its range.
#pragma once

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <env/ExceptionWin32.h>

#include <plat/Text.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

namespace tools {

// The exit codes: a failure of the work, and a wrong call.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// A wrong call, with what is wrong in it ("unknown option --bogus").
class CUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the call only asks for the usage.
inline bool AsksForHelp(int argc, char** argv)
{
    return argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
}

namespace toolmain {

constexpr const wchar_t* kSourceFile = L"ToolMain.h";
constexpr int kGuardLine = __LINE__;

inline std::wstring Joined(const std::wstring& text, const std::wstring& more)
{
    return more.empty() ? text : text.empty() ? more : text + L" - " + more;
}

// "<problem> - <detail>". A standard exception's detail is only the name of
// its type in our sources, and a cancel carries no texts of its own.
inline std::wstring TextOf(const env::CExceptionBase& e)
{
    if (dynamic_cast<const env::CExceptionCancel*>(&e))
        return L"Cancelled";
    if (dynamic_cast<const env::CExceptionSTL*>(&e))
        return e.GetProblem();
    return Joined(e.GetProblem(), e.GetDetail());
}

// "<tool>: <text>" and the context trail's entries, indented.
inline void Report(const char* tool, const std::wstring& text)
{
    std::fprintf(stderr, "%s: %s\n", tool, plat::text::ToUtf8(text).c_str());
    for (const env::CContextTrailEntry& entry : env::TakeContextTrail(env::ThreadContextTrail()))
        std::fprintf(stderr, "    %s\n", plat::text::ToUtf8(Joined(entry.description, entry.value)).c_str());
}

} // namespace toolmain

// Runs a tool: work() returns the exit code, kUsageError for a wrong call
// (after which the usage is printed), or throws CUsageError with what is
// wrong. usage is the whole usage text, ending with a line break.
template <class Work>
int RunTool(const char* tool, const char* usage, int argc, char** argv, Work&& work)
{
    if (AsksForHelp(argc, argv)) {
        std::fputs(usage, stdout);
        return 0;
    }
    int result = kFailed;
    try {
        try {
            try {
                result = work();
            } catch (const CUsageError& e) {
                std::fprintf(stderr, "%s: %s\n", tool, e.what());
                result = kUsageError;
            } catch (const std::bad_alloc&) {
                toolmain::Report(tool, L"Memory ran out");
            }
            QV_CONVERT_EXCEPTIONS(toolmain::kSourceFile, toolmain::kGuardLine)
        } catch (const env::CExceptionBase& e) {
            toolmain::Report(tool, toolmain::TextOf(e));
        } catch (const env::CExceptionWin32& e) {
            toolmain::Report(tool, toolmain::TextOf(env::CExceptionWin32Texts(e)));
        } catch (...) {
            toolmain::Report(tool, L"Unknown exception");
        }
    } catch (...) {
        // The report itself failed (out of memory): the exit code still tells.
        std::fprintf(stderr, "%s: the failure could not be reported\n", tool);
    }
    if (result == kUsageError)
        std::fputs(usage, stderr);
    return result;
}

// A number given on the command line, as a whole and within [low, high];
// what names the value in the complaint ("--retain-days", "WIDTH").
template <class T>
T ParseNumber(const std::string& text, const char* what, T low, T high)
{
    static_assert(std::is_arithmetic_v<T>);
    const auto refuse = [&]() -> T {
        std::string range = std::to_string(low) + " to " + std::to_string(high);
        if constexpr (std::is_floating_point_v<T>) {
            char buffer[96];
            std::snprintf(buffer, sizeof buffer, "%g to %g", double(low), double(high));
            range = buffer;
        }
        throw CUsageError(std::string(what) + " wants a number of " + range + ", not \"" + text + "\"");
    };
    // Only digits, a sign, a point and an exponent: no blanks, hexadecimal,
    // "inf" or "nan".
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return refuse();
    char* end = nullptr;
    errno = 0;
    if constexpr (std::is_floating_point_v<T>) {
        const long double value = std::strtold(text.c_str(), &end);
        if (*end != '\0' || errno != 0 || !std::isfinite(value) || value < low || value > high)
            return refuse();
        return static_cast<T>(value);
    } else {
        if (text.find_first_of(".eE") != std::string::npos)
            return refuse();
        const long long value = std::strtoll(text.c_str(), &end, 10);
        if (*end != '\0' || errno != 0 || value < static_cast<long long>(low) ||
            value > static_cast<long long>(high))
            return refuse();
        return static_cast<T>(value);
    }
}

// One option a command takes: "--scale" alone, or "--dpi" with a value.
struct SOption {
    const char* name;
    bool takesValue = false;
};

// The words of a command after its name: its options (each given at most
// once; a later one overrides) and its other words in their order.
class CCommandLine {
public:
    CCommandLine(int argc, char** argv, std::initializer_list<SOption> options)
        : CCommandLine(std::vector<std::string>(argv, argv + argc), std::vector<SOption>(options))
    {
    }
    CCommandLine(const std::vector<std::string>& words, const std::vector<SOption>& options)
    {
        bool optionsEnded = false;
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (optionsEnded || !IsOptionWord(word)) {
                m_words.push_back(word);
                continue;
            }
            if (word == "--") {
                optionsEnded = true;
                continue;
            }
            const SOption* option = nullptr;
            for (const SOption& known : options)
                if (word == known.name)
                    option = &known;
            if (!option)
                throw CUsageError("unknown option " + word);
            if (!option->takesValue) {
                m_options[word] = std::string();
                m_given.push_back(word);
                continue;
            }
            if (i + 1 >= words.size())
                throw CUsageError("missing value of " + word);
            m_options[word] = words[++i];
            m_given.push_back(word);
            m_given.push_back(words[i]);
        }
    }

    // A word is an option when it begins with "-" and a letter or a second
    // "-": "-5" and "-" are other words.
    static bool IsOptionWord(const std::string& word)
    {
        return word.size() > 1 && word[0] == '-' &&
               (word[1] == '-' || (word[1] >= 'a' && word[1] <= 'z') || (word[1] >= 'A' && word[1] <= 'Z'));
    }

    bool Has(const char* option) const { return m_options.count(option) != 0; }
    std::optional<std::string> Value(const char* option) const
    {
        const auto found = m_options.find(option);
        return found == m_options.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    // The option's number, fallback when it is not given.
    template <class T>
    T Number(const char* option, T fallback, T low, T high) const
    {
        const std::optional<std::string> value = Value(option);
        return value ? ParseNumber<T>(*value, option, low, high) : fallback;
    }

    const std::vector<std::string>& Words() const { return m_words; }
    size_t Count() const { return m_words.size(); }
    const std::string& operator[](size_t i) const { return m_words.at(i); }
    const char* Text(size_t i) const { return m_words.at(i).c_str(); }
    // The options as they were given, each with its value: for a reader
    // that takes them one by one.
    const std::vector<std::string>& GivenOptions() const { return m_given; }
    // A wrong call unless the command has low to high other words.
    void Expect(size_t low, size_t high) const
    {
        if (m_words.size() < low)
            throw CUsageError(m_words.empty() ? "missing arguments" : "too few arguments");
        if (m_words.size() > high)
            throw CUsageError("unexpected argument " + m_words[high]);
    }

private:
    std::map<std::string, std::string> m_options;
    std::vector<std::string> m_given;
    std::vector<std::string> m_words;
};

// Words as a program's argc and argv (the program's name first), for a
// reader written for them.
class CArgumentVector {
public:
    CArgumentVector(const std::string& program, const std::vector<std::string>& words) : m_texts{program}
    {
        m_texts.insert(m_texts.end(), words.begin(), words.end());
        for (std::string& text : m_texts)
            m_values.push_back(text.data());
        m_values.push_back(nullptr);
    }
    CArgumentVector(const CArgumentVector&) = delete;
    CArgumentVector& operator=(const CArgumentVector&) = delete;

    int Count() const { return static_cast<int>(m_texts.size()); }
    char** Values() { return m_values.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_values;
};

// One command of a tool: its options, how many other words it takes, and
// its work (the exit code).
struct SCommand {
    std::vector<SOption> options;
    size_t fewest = 0;
    size_t most = 0;
    std::function<int(const CCommandLine&)> work;
};
constexpr size_t kAnyNumber = std::numeric_limits<size_t>::max();

// Runs the command of "<tool> COMMAND WORDS...". An unknown command is a
// wrong call; before() runs once the call is known to be right.
inline int RunCommand(int argc, char** argv, const std::map<std::string, SCommand>& commands,
                      const std::function<void()>& before = {})
{
    if (argc < 2)
        throw CUsageError("no command given");
    const auto command = commands.find(argv[1]);
    if (command == commands.end())
        throw CUsageError(std::string("unknown command ") + argv[1]);
    const CCommandLine words(std::vector<std::string>(argv + 2, argv + argc), command->second.options);
    words.Expect(command->second.fewest, command->second.most);
    if (before)
        before();
    return command->second.work(words);
}

// Runs a tool of commands (RunTool, RunCommand).
inline int RunCommands(const char* tool, const char* usage, int argc, char** argv,
                       const std::map<std::string, SCommand>& commands, const std::function<void()>& before = {})
{
    return RunTool(tool, usage, argc, argv, [&] { return RunCommand(argc, argv, commands, before); });
}

// The places a command line names. Each is made absolute (a relative one is
// taken from the current folder); one that is not there, not of its kind or
// not readable is a failure naming it (exit 1).
namespace place {

inline std::wstring Wide(const std::filesystem::path& path)
{
    return plat::text::FromUtf8(path.string());
}

[[noreturn]] inline void Refuse(const wchar_t* problem, const std::filesystem::path& path,
                                const std::error_code& reason = {})
{
    std::wstring detail = Wide(path);
    if (reason)
        detail += L" (" + plat::text::FromUtf8(reason.message()) + L")";
    throw env::CExceptionUser(problem, detail, toolmain::kSourceFile, toolmain::kGuardLine);
}

inline std::filesystem::path Absolute(const std::string& text)
{
    if (text.empty())
        throw CUsageError("an empty path was given");
    std::error_code failed;
    std::filesystem::path path = std::filesystem::absolute(text, failed);
    if (failed)
        Refuse(L"Unable to find the path", text, failed);
    return path;
}

// The place, which must be there and be a folder, or a file (anything else).
inline std::filesystem::path Existing(const std::string& text, bool folder)
{
    const std::filesystem::path path = Absolute(text);
    std::error_code failed;
    const std::filesystem::file_status status = std::filesystem::status(path, failed);
    if (!std::filesystem::exists(status))
        Refuse(folder ? L"Folder not found" : L"File not found", path);
    if (std::filesystem::is_directory(status) != folder)
        Refuse(folder ? L"Not a folder" : L"Not a file", path);
    return path;
}

} // namespace place

// A folder that exists and can be listed.
inline std::filesystem::path ExistingFolder(const std::string& text)
{
    const std::filesystem::path path = place::Existing(text, true);
    std::error_code failed;
    std::filesystem::directory_iterator listing(path, failed);
    if (failed)
        place::Refuse(L"Unable to read the folder", path, failed);
    return path;
}

// A file (not a folder) that exists.
inline std::filesystem::path ExistingFile(const std::string& text)
{
    return place::Existing(text, false);
}

// A file or a folder that exists.
inline std::filesystem::path ExistingPath(const std::string& text)
{
    const std::filesystem::path path = place::Absolute(text);
    std::error_code failed;
    if (!std::filesystem::exists(std::filesystem::status(path, failed)))
        place::Refuse(L"File or folder not found", path);
    return path;
}

} // namespace tools
