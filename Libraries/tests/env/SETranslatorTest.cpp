/*
 * Raises real processor faults, or passes in hand-filled fault records, and checks which C++
 * exception comes out and with which text. A scope object installs the translator for the calling
 * thread; while it lives, a division by zero or a null access surfaces as a typed exception that
 * ordinary catch blocks and destructors handle. The fixture empties the thread's context trail
 * around its tests. The last tests cover the lifetime of the per-thread state and the default
 * effect once no scope is alive.
 */
#include <env/ContextScope.h>
#include <env/SETranslator.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <climits>
#include <mutex>
#include <string>
#include <thread>

// The sanitizers check division and null access themselves, before the
// processor would fault; these helpers must reach the real fault.
#if defined(__GNUC__)
#define QV_NO_SANITIZE __attribute__((noinline, no_sanitize("undefined", "address")))
#else
#define QV_NO_SANITIZE
#endif

namespace {

const wchar_t* const kSETranslatorTestUnit = L"SETranslatorTest.cpp";

// Results go to volatile storage so the faulting operation stays in the code.
volatile int g_sink;

// Faults when b is 0. The divisor is read back from volatile storage, so the compiler cannot know
// its value and has to emit the division.
QV_NO_SANITIZE void Divide(int a, int b)
{
    volatile int divisor = b;
    g_sink = a / divisor;
}

QV_NO_SANITIZE void ReadNull()
{
    // The pointer itself is volatile, so its null value must be loaded at run time, and so is the
    // int behind it, so the access cannot be dropped as unused.
    volatile int* volatile pointer = nullptr;
    g_sink = *pointer;
}

QV_NO_SANITIZE void WriteNull()
{
    volatile int* volatile pointer = nullptr;
    *pointer = 1;
}

// Starts and ends a test with an empty trail. A test that catches a fault under context scopes
// could otherwise pass its steps on to the next one, as the test bodies run on the same thread.
class SETranslatorTest : public ::testing::Test {
protected:
    void SetUp() override { env::TakeContextTrail(env::ThreadContextTrail()); }
    void TearDown() override { env::TakeContextTrail(env::ThreadContextTrail()); }
};

TEST_F(SETranslatorTest, DivisionByZeroArrivesAsItsKindThroughEveryBase)
{
    env::CSETranslatorScope scope;
    int caught = 0;
    try {
        Divide(7, 0);
    } catch (const env::CExceptionIntDivideByZero& e) {
        ++caught;
        EXPECT_EQ(e.GetProblem(), L"A Windows problem occurred (Int Divide By Zero)");
        const std::wstring detail = e.GetDetail();
        // rfind with start 0 can match only at the beginning, so a result of 0 means "starts
        // with"; the address behind the prefix is not fixed.
        EXPECT_EQ(detail.rfind(L"The instruction at \"0x", 0), 0u) << detail;
        EXPECT_NE(detail.find(L"\" caused a Win32 SEH Exception: Int Divide By Zero."), std::wstring::npos) << detail;
        EXPECT_NE(e.GetInstructionAddress(), 0u);
        EXPECT_EQ(e.GetSourceLine(), 0);
        EXPECT_EQ(env::FormatException(e).rfind(L"Win32 exception (translated) << no source file >>(0): A Windows "
                                                L"problem occurred (Int Divide By Zero) - The instruction at ",
                                                0),
                  0u);
    }
    try {
        Divide(1, 0);
    } catch (const env::CExceptionMath&) {
        ++caught;
    }
    try {
        Divide(2, 0);
    } catch (const env::CExceptionWin32Simple&) {
        ++caught;
    }
    try {
        // The inner handler must let the exception through to the outer one: code that catches
        // only CExceptionBase does not see translated faults.
        try {
            Divide(3, 0);
        } catch (const env::CExceptionBase&) {
            ADD_FAILURE() << "a translated fault is not of the first root";
        }
    } catch (const env::CExceptionWin32&) {
        ++caught;
    }
    EXPECT_EQ(caught, 4);
}

TEST_F(SETranslatorTest, NullReadAndWriteNameTheirAccess)
{
    env::CSETranslatorScope scope;
    try {
        ReadNull();
        FAIL() << "no fault";
    } catch (const env::CExceptionAccessViolation& e) {
        EXPECT_TRUE(e.IsRead());
        EXPECT_EQ(e.GetProblem(), L"Access violation (the computer tried to read restricted memory)");
        const std::wstring detail = e.GetDetail();
        EXPECT_NE(detail.find(L" referenced memory \"0x00000000\". The memory could not be \"read\"."),
                  std::wstring::npos)
            << detail;
    }
#if defined(__x86_64__)
    try {
        WriteNull();
        FAIL() << "no fault";
    } catch (const env::CExceptionAccessViolation& e) {
        EXPECT_FALSE(e.IsRead());
        EXPECT_EQ(e.GetProblem(), L"Access violation (the computer tried to write restricted memory)");
        EXPECT_NE(e.GetDetail().find(L"The memory could not be \"written\"."), std::wstring::npos);
    }
#endif
}

// Unwinding from a fault runs destructors: context scopes record the steps.
TEST_F(SETranslatorTest, FaultUnwindsThroughContextScopes)
{
    env::CSETranslatorScope scope;
    try {
        env::CContextScope outer(L"Reading chart", L"", kSETranslatorTestUnit, 1);
        // The inner scope is unwound first and becomes trail[0], the outer one trail[1]. The named
        // value arrives as "divisor(0)" behind the step.
        env::CContextScope inner(L"Scaling", env::FormatNamedValue(L"divisor", L"0"), kSETranslatorTestUnit, 2);
        Divide(5, 0);
        FAIL() << "no fault";
    } catch (const env::CExceptionWin32&) {
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        ASSERT_EQ(trail.size(), 2u);
        EXPECT_EQ(env::FormatContextEntry(trail[0]), L"SETranslatorTest.cpp(2): Scaling - divisor(0)");
        EXPECT_EQ(env::FormatContextEntry(trail[1]), L"SETranslatorTest.cpp(1): Reading chart");
    }
}

TEST_F(SETranslatorTest, CodesWithoutAKindArriveAsUserException)
{
    env::CSETranslatorScope scope;
    // No fault is raised here: the translator is called directly with a filled-in record, which
    // allows codes the processor would not produce on demand.
    env::CStructuredFault fault;
    fault.code = 0xE0434352u;
    fault.instructionAddress = 0x1234;
    try {
        env::TranslateStructuredException(fault.code, &fault);
        FAIL() << "not translated";
    } catch (const env::CExceptionWin32User& e) {
        EXPECT_EQ(e.GetCode(), 0xE0434352u);
        EXPECT_EQ(e.GetProblem(), L"A Windows problem occurred (SEH User Exception)");
        // The address is padded to eight digits, so 0x1234 prints as 0x00001234.
        EXPECT_EQ(e.GetDetail(),
                  L"The instruction at \"0x00001234\" caused a Win32 SEH User Exception with code \"0xe0434352\".");
    }
}

TEST_F(SETranslatorTest, BreakpointsSingleStepsAndStackOverflowPassUntranslated)
{
    env::CSETranslatorScope scope;
    env::CStructuredFault fault;
    for (uint32_t code : {env::FaultCode::Breakpoint, env::FaultCode::SingleStep, env::FaultCode::StackOverflow}) {
        fault.code = code;
        EXPECT_NO_THROW(env::TranslateStructuredException(code, &fault)) << std::hex << code;
    }
}

TEST_F(SETranslatorTest, EveryNamedKindCarriesItsNameText)
{
    struct Row {
        uint32_t code;
        const wchar_t* name;
    };
    const Row rows[] = {
        {0x80000002u, L"Datatype Misalignment"}, {0xC000008Cu, L"Array Bounds Exceeded"},
        {0xC0000096u, L"Privileged Instruction Attempted"}, {0xC0000025u, L"Noncontinuable Exception"},
        {0xC0000006u, L"In Page Error"}, {0xC000001Du, L"Illegal Instruction"},
        {0xC0000026u, L"Invalid Disposition"}, {0x80000001u, L"Guard Page Error"},
        {0xC0000008u, L"Invalid Handle"}, {0xC0000094u, L"Int Divide By Zero"},
        {0xC0000095u, L"Int Overflow"}, {0xC000008Du, L"Denormal Operand"},
        {0xC000008Eu, L"FP Divide by Zero"}, {0xC000008Fu, L"FP Inexact Result"},
        {0xC0000090u, L"FP Invalid Operation"}, {0xC0000091u, L"FP Overflow"},
        {0xC0000092u, L"FP Stack Check"}, {0xC0000093u, L"FP Underflow("},
    };
    env::CSETranslatorScope scope;
    for (const Row& row : rows) {
        env::CStructuredFault fault;
        fault.code = row.code;
        fault.instructionAddress = 0xABCDEF;
        try {
            env::TranslateStructuredException(row.code, &fault);
            ADD_FAILURE() << "not translated: " << std::hex << row.code;
        } catch (const env::CExceptionWin32Simple& e) {
            EXPECT_EQ(e.GetProblem(), std::wstring(L"A Windows problem occurred (") + row.name + L")");
            EXPECT_EQ(e.GetDetail(), std::wstring(L"The instruction at \"0x00abcdef\" caused a Win32 SEH Exception: ") +
                                         row.name + L".");
        }
    }
}

TEST_F(SETranslatorTest, NestedScopesTranslateUntilTheOutermostEnds)
{
    // The setter returns the translator it replaces, so passing null doubles as a query; null
    // coming back shows that no earlier test left one installed.
    EXPECT_EQ(env::SetThreadStructuredTranslator(nullptr), nullptr);
    {
        env::CSETranslatorScope outer;
        {
            env::CSETranslatorScope inner;
        }
        // The end of the inner scope must leave the outer one's translator in force, or this fault
        // would end the process.
        EXPECT_THROW(Divide(1, 0), env::CExceptionIntDivideByZero);
        // Reading the translator this way removes it, so it has to be put back before the outer
        // scope ends.
        const env::StructuredTranslator current = env::SetThreadStructuredTranslator(nullptr);
        EXPECT_EQ(current, &env::TranslateStructuredException);
        env::SetThreadStructuredTranslator(current);
    }
    EXPECT_EQ(env::SetThreadStructuredTranslator(nullptr), nullptr);
}

TEST_F(SETranslatorTest, ScopeOnOneThreadLeavesOthersUntranslated)
{
    env::CSETranslatorScope scope;
    // Starts as non-null, so the null seen after join must have come from the other thread. Join
    // also makes the write visible here, so no lock is needed.
    env::StructuredTranslator seenOnOther = &env::TranslateStructuredException;
    std::thread other([&] { seenOnOther = env::SetThreadStructuredTranslator(nullptr); });
    other.join();
    EXPECT_EQ(seenOnOther, nullptr);
}

// Each thread's record and 64 KiB signal stack go when the thread ends:
// many short threads that each translate a fault leave the records and the
// heap as they found them (a leak was a signal stack per thread).
TEST_F(SETranslatorTest, ShortThreadsLeaveNoRecordOrSignalStackBehind)
{
    const auto records = [] {
        env::CThreadTranslators& all = env::ThreadTranslators();
        std::lock_guard<std::mutex> guard(all.lock);
        return all.records.size();
    };
    // Bytes handed out by malloc: blocks in use inside the arenas plus blocks mapped on their own.
    // Both are needed, as a large block may be of either kind.
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const auto runThreads = [](int count) {
        // A plain int is enough: a worker is joined before the next one starts, so two threads do
        // not touch it at once.
        int translated = 0;
        for (int i = 0; i < count; ++i) {
            std::thread worker([&] {
                env::CSETranslatorScope scope;
                try {
                    Divide(1, 0);
                } catch (const env::CExceptionIntDivideByZero&) {
                    ++translated;
                }
            });
            worker.join();
        }
        return translated;
    };
    // The first threads warm the allocator's per-thread arenas.
    ASSERT_EQ(runThreads(8), 8);
    const size_t recordsBefore = records();
    const size_t heapBefore = heapInUse();
    constexpr int kThreads = 200;
    EXPECT_EQ(runThreads(kThreads), kThreads) << "each thread translates on its own signal stack";
    EXPECT_EQ(records(), recordsBefore);
    // The sizes are unsigned, so a shrunken heap is taken as 0 rather than wrapping to a huge
    // number.
    const size_t grown = heapInUse() > heapBefore ? heapInUse() - heapBefore : 0;
    // Allows 200 * 65536 / 8 = 1638400 bytes, an eighth of the 13107200 that one kept stack per
    // thread would cost; smaller allocator noise passes.
    EXPECT_LT(grown, size_t{kThreads} * 64 * 1024 / 8) << "heap grew by " << grown << " bytes";
}

TEST(SETranslatorDeathTest, FaultOutsideAnyScopeKeepsItsDefaultEffect)
{
    // The threadsafe style starts the test program afresh for the child instead of only forking
    // it, which matters as earlier tests have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ReadNull(), "");
    // The scope is gone when the division runs, so its destructor must have restored the default
    // effect for the fault to end the child.
    EXPECT_DEATH(
        {
            {
                env::CSETranslatorScope ended;
            }
            Divide(1, 0);
        },
        "");
}

} // namespace
