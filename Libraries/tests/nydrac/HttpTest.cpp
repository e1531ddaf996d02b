/*
 * Exercises the HTTP side of the chart service, first the plain value types without a server, then
 * real requests against the mock. A test sets routes on m_mock, makes a request and checks three
 * things: the answer, the failure text folded by ErrorOf, and the mock's log of what arrived. A
 * route has to be in place before the request that needs it, and setting the same path again
 * replaces its answer. The time-out settings are shared through the debug profile: the first
 * request writes the defaults, and a test then overwrites them for the requests that follow.
 */
#include <nydrac/Http.h>
#include <nydrac/Requests.h>

#include "MockService.h"

#include <env/Exception.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>
#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>
#include <qvx/ProfilePrivateDebug.h>
#include <xml/Dom2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

// The provider id that IsNoaa() accepts. It also serves as a segment of URLs and as the stem of
// the catalogue zip's file name.
const std::wstring kId = L"A3E4EC10-F52A-4CF9-8D20-E2D33F06E713";

// An instant whose fields are already UTC, so they reappear unshifted in HTTP dates: 8, 7, 6 gives
// 08:07:06 GMT.
pvc::CDateTime UtcInstant(int y, int mo, int d, int h, int mi, int s)
{
    return pvc::CDateTime::FromLocalFields(y, mo, d, h, mi, s, 0.0, pvc::CTimeZone::Utc(),
                                           pvc::DaylightModes::Automatic);
}

using nydractest::CMockService;
using nydractest::ReadBytes;

// Gives the suite its own name; the mock and its set-up come from the base.
class HttpTest : public nydractest::CServiceTest {};

// Runs the work and folds a failure into "problem | detail", so that one comparison covers both.
// An empty detail still leaves the separator, as in "Invalid URL | ". Exceptions not derived from
// env::CExceptionBase pass through and fail the test.
std::wstring ErrorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const env::CExceptionBase& e) {
        return e.GetProblem() + L" | " + e.GetDetail();
    }
    return L"(no failure)";
}

TEST(HttpValues, UrlsDatesHeadersAndStatuses)
{
    // The parts are joined by single slashes and the query in the last one is kept as it stands.
    // The object is all that follows the server name, query included. Without a port in the text
    // the scheme decides: 443 for https, 80 for http.
    const nydrac::CUrl joined({L"https://example.org/svc", L"provider", L"list?APIVersion=1.0"});
    EXPECT_EQ(joined.AsString(), L"https://example.org/svc/provider/list?APIVersion=1.0");
    EXPECT_EQ(joined.GetObject(), L"/svc/provider/list?APIVersion=1.0");
    EXPECT_EQ(joined.GetServer(), L"example.org");
    EXPECT_EQ(joined.GetPort(), 443);
    EXPECT_TRUE(joined.IsSecure());
    // A slash already at the end of the base is not doubled.
    EXPECT_EQ(nydrac::CUrl({L"https://example.org/svc/", L"x"}).AsString(), L"https://example.org/svc/x");
    EXPECT_EQ(nydrac::CUrl({L"https://example.org:8443"}).GetPort(), 8443);
    EXPECT_EQ(nydrac::CUrl({L"http://example.org/a"}).GetPort(), 80);
    EXPECT_EQ(ErrorOf([] { nydrac::CUrl({L"ftp://example.org/a"}); }),
              L"Invalid URL service type | Only http and https are supported");
    // An empty base is refused even though the other parts are well formed, so a missing service
    // address fails here and not as a strange request.
    EXPECT_EQ(ErrorOf([] { nydrac::CUrl({L"", L"provider", L"list?APIVersion=1.0"}); }), L"Invalid URL | ");
    // Plain http never carries a request, so no token ever travels in clear.
    EXPECT_EQ(ErrorOf([] { nydrac::CHttpGet(L"NYDRAC", nydrac::CUrl({L"http://127.0.0.1:9/x"}), L""); }),
              L"Invalid URL service type | Only https is supported");

    // The day name is worked out from the date (5 March 2024 was a Tuesday) and single digits are
    // padded to two.
    EXPECT_EQ(nydrac::HttpDate(UtcInstant(2024, 3, 5, 8, 7, 6)), L"Tue, 05 Mar 2024 08:07:06 GMT");
    EXPECT_EQ(nydrac::HttpDate(UtcInstant(2025, 1, 1, 0, 0, 0)), L"Wed, 01 Jan 2025 00:00:00 GMT");
    // A date never set gives no text, which lets a caller tell "no date" from a real one.
    EXPECT_EQ(nydrac::HttpDate(pvc::CDateTime()), L"");

    nydrac::CRequestHeaders headers;
    EXPECT_EQ(headers.Text(), L"");
    headers.SetNoCache();
    EXPECT_EQ(headers.Text(), L"Cache-Control: no-cache\r\nPragma: no-cache");
    // The authorization is set before the date but comes out after it: Text() has an order of its
    // own, whatever the order of the calls. Lines are joined by CR LF with none after the last.
    headers.SetAuthorization(L"NYDRA-token", L"t0k");
    headers.SetIfModifiedSince(UtcInstant(2025, 1, 1, 0, 0, 0));
    EXPECT_EQ(headers.Text(), L"Cache-Control: no-cache\r\nPragma: no-cache\r\n"
                              L"If-Modified-Since: Wed, 01 Jan 2025 00:00:00 GMT\r\nAuthorization: NYDRA-token t0k");

    // The border between success and failure lies at 300: 299 is unknown but passes, 300 throws.
    // 304 throws here too, although a conditional catalogue request that finds nothing newer ends
    // without a failure.
    const struct {
        uint32_t code;
        const wchar_t* text;
        bool fails;
    } statuses[] = {{200, L"200 OK", false},
                    {299, L" Unknown status value 299", false},
                    {300, L"300 Multiple Choices", true},
                    {304, L"304 Not Modified", true},
                    {404, L"404 Not Found", true}};
    for (const auto& s : statuses) {
        EXPECT_EQ(nydrac::CHttpStatus(s.code).Text(), s.text);
        EXPECT_EQ(ErrorOf([&] { nydrac::CHttpStatus(s.code).ThrowIfError(); }) != L"(no failure)", s.fails) << s.code;
    }

    nydrac::SProvider provider;
    provider.Id = kId;
    nydrac::CEncCellVersion version;
    // Edition 31, the update number left at its default of 0 and the base flag written as 1 become
    // the last segments of the path, 31/0/1.
    version.Edition = 31;
    version.IsBase = true;
    EXPECT_EQ(nydrac::ChartDataUrl(L"https://example.org/svc", provider, L"US4MD81M", version).AsString(),
              L"https://example.org/svc/Data/Download/" + kId + L"/US4MD81M/31/0/1?APIVersion=1.0");
    // The id becomes a path segment, so one of another form is refused before a URL is made of it,
    // and the message quotes it.
    provider.Id = L"../../etc";
    EXPECT_EQ(ErrorOf([&] { nydrac::ChartDataUrl(L"https://example.org", provider, L"X", version); }),
              L"Invalid provider Id | ../../etc");
}

TEST_F(HttpTest, ProviderListOnTheWire)
{
    // The first provider has its flag in capitals between blanks, which still reads as true. The
    // second repeats the id and lacks a description and a flag: it is kept as an entry of its own,
    // with an empty text and false.
    m_mock.Route("/svc/provider/list?APIVersion=1.0", 200,
                 "<?xml version=\"1.0\"?><ProviderListResponse><Providers>"
                 "<Provider><Id>" + plat::text::ToUtf8(kId) + "</Id><Name>NOAA</Name><Description>US</Description>"
                 "<Encrypted> TRUE </Encrypted></Provider>"
                 "<Provider><Id>" + plat::text::ToUtf8(kId) + "</Id><Name>again</Name></Provider>"
                 "</Providers></ProviderListResponse>");
    xml::dom2::CServiceParser parser;
    const std::vector<nydrac::SProvider> providers = nydrac::RequestProviders(parser.Get(), m_mock.Base());
    ASSERT_EQ(providers.size(), 2u);
    EXPECT_TRUE(nydrac::IsNoaa(providers[0]));
    EXPECT_TRUE(providers[0].Encrypted);
    EXPECT_EQ(providers[1].Name, L"again");
    EXPECT_EQ(providers[1].Description, L"");
    EXPECT_FALSE(providers[1].Encrypted);
    const std::string requests = m_mock.Requests();
    EXPECT_NE(requests.find("\"path\": \"/svc/provider/list?APIVersion=1.0\""), std::string::npos) << requests;
    EXPECT_NE(requests.find("\"User-Agent: NYDRAC\""), std::string::npos) << requests;
    EXPECT_EQ(requests.find("Cache-Control"), std::string::npos) << "no extra header lines";

    // An empty Providers element is a valid list of none, while an empty body is a failure. The
    // one parser serves all rows, so a failed row must not disturb the next.
    const struct {
        std::string body;
        std::wstring outcome;
    } lists[] = {
        {"<ProviderListResponse><Providers/></ProviderListResponse>", L"0 providers"},
        {"", L"Empty chart provider list | Empty chart provider list"},
        {"<A><ProviderListResponse/><ProviderListResponse/></A>",
         L"Couldn't understand XML | Expected only one element"},
        {"<ProviderListResponse/>", L"XML problem"},
        {"<ProviderListResponse><Providers>", L"XML parse error"},
    };
    for (const auto& l : lists) {
        m_mock.Route("/svc/provider/list?APIVersion=1.0", 200, l.body);
        std::wstring outcome;
        try {
            outcome = std::to_wstring(nydrac::RequestProviders(parser.Get(), m_mock.Base()).size()) + L" providers";
        } catch (const env::CExceptionBase& e) {
            // The detail is added for user exceptions only; the last two rows therefore compare
            // the problem alone.
            outcome = e.GetProblem() + (dynamic_cast<const env::CExceptionUser*>(&e) ? L" | " + e.GetDetail() : L"");
        }
        EXPECT_EQ(outcome, l.outcome) << l.body;
    }
}

TEST_F(HttpTest, CatalogueRequestsOnlyWhenNewer)
{
    // The process id keeps test runs side by side out of each other's folder, and clearing it
    // first removes what a broken run may have left.
    const fs::path root = fs::path(testing::TempDir()) / ("qv_nydrac_root_" + std::to_string(::getpid()));
    fs::remove_all(root);
    nydrac::SProvider provider;
    provider.Id = kId;
    const std::string path = "/svc/Catalog/Get/" + plat::text::ToUtf8(kId) + "?APIVersion=1.0";
    // Thirteen bytes: four of zip signature and nine of text. It is no readable zip, which shows
    // that the request stores the answer without opening it.
    m_mock.Route(path, 200, std::string("PK\x03\x04zip bytes", 13), ", \"not_modified_if_since\": true");

    // With an empty date the request is unconditional, so the mock answers with the whole body.
    const nydrac::CRequestCatalog first(m_mock.Base(), provider, file::CFolderName(root.wstring()), {});
    EXPECT_FALSE(first.NotModified());
    const fs::path zip = root / "Working" / (plat::text::ToUtf8(kId) + ".zip");
    EXPECT_EQ(fs::path(first.GetPath()), zip);
    EXPECT_EQ(ReadBytes(zip), std::string("PK\x03\x04zip bytes", 13));
    // The body arrives in Download and is moved to Working once it is there, so both folders exist
    // but only Working holds the zip.
    EXPECT_TRUE(fs::is_directory(root / "Download"));
    EXPECT_FALSE(fs::exists(root / "Download" / zip.filename())) << "the scratch file was moved";
    const auto written = fs::last_write_time(zip);

    // The mock now answers that nothing is newer. The zip of the first request must stay
    // untouched, which the unchanged write time proves.
    const nydrac::CRequestCatalog second(m_mock.Base(), provider, file::CFolderName(root.wstring()),
                                         UtcInstant(2025, 1, 1, 0, 0, 0));
    EXPECT_TRUE(second.NotModified());
    EXPECT_EQ(fs::last_write_time(zip), written);
    const std::string requests = m_mock.Requests();
    EXPECT_NE(requests.find("\"Cache-Control: no-cache\", \"Pragma: no-cache\", "
                            "\"If-Modified-Since: Wed, 01 Jan 2025 00:00:00 GMT\""),
              std::string::npos)
        << requests;

    // No route exists for this provider, so the mock answers 404, and that comes out as a failure
    // and not as "not modified".
    nydrac::SProvider unknown;
    unknown.Id = L"122744F4-962A-4E27-A957-9C023A0D9624";
    EXPECT_EQ(ErrorOf([&] { nydrac::CRequestCatalog(m_mock.Base(), unknown, file::CFolderName(root.wstring()), {}); }),
              L"404 Not Found | 404 Not Found");
    EXPECT_EQ(ReadBytes(zip), std::string("PK\x03\x04zip bytes", 13)) << "the held zip stays";
    nydrac::SProvider bad;
    bad.Id = L"../../x";
    EXPECT_EQ(ErrorOf([&] { nydrac::CRequestCatalog(m_mock.Base(), bad, file::CFolderName(root.wstring()), {}); }),
              L"Invalid provider Id | ../../x");
    fs::remove_all(root);
}

TEST_F(HttpTest, BodiesStatusesAndTimeouts)
{
    // The length is given because a plain literal would end at the first zero byte. All five bytes
    // must come through, both as a string and as a file.
    const std::string withNul("a\0b\0c", 5);
    m_mock.Route("/svc/nul", 200, withNul);
    m_mock.Route("/svc/empty", 200, "");
    m_mock.Route("/svc/denied", 401, "no");
    m_mock.Route("/svc/broken", 500, "");
    m_mock.Route("/svc/stall", 200, "late", ", \"stall\": 4");

    // The constructor already sends the request and throws on a failing status, which is why the
    // failure cases below only construct.
    nydrac::CHttpGet nul(L"NYDRAC", nydrac::CUrl({m_mock.Base(), L"nul"}), L"");
    EXPECT_EQ(nul.DownloadString(), withNul);
    nydrac::CHttpGet nulFile(L"NYDRAC", nydrac::CUrl({m_mock.Base(), L"nul"}), L"");
    const fs::path file = fs::path(testing::TempDir()) / "qv_nydrac_body.bin";
    nulFile.DownloadFile(file.wstring());
    EXPECT_EQ(ReadBytes(file), withNul);
    nydrac::CHttpGet empty(L"NYDRAC", nydrac::CUrl({m_mock.Base(), L"empty"}), L"");
    // The file still holds the five bytes from before, so a size of 0 shows that an empty body
    // replaces old content.
    empty.DownloadFile(file.wstring());
    EXPECT_EQ(fs::file_size(file), 0u);
    fs::remove(file);

    // The token never shows in what a failure says.
    const std::wstring denied = ErrorOf([&] {
        nydrac::CHttpGet(L"NYDRAC", nydrac::CUrl({m_mock.Base(), L"denied"}), L"Authorization: NYDRA-token SECRET1");
    });
    EXPECT_EQ(denied, L"401 Unauthorized | 401 Unauthorized");
    EXPECT_EQ(ErrorOf([&] { nydrac::CHttpGet(L"NYDRAC", nydrac::CUrl({m_mock.Base(), L"broken"}), L""); }),
              L"500 Internal Server Error | 500 Internal Server Error");

    // The first request wrote the time-out settings in use.
    qvx::CProfilePrivateDebug debug;
    // The fallback of 0 would show if the request had not written the setting.
    EXPECT_EQ(debug.GetUnsigned(L"INTERNET_OPTION_RECEIVE_TIMEOUT", 0, false), 180000u);
    EXPECT_EQ(debug.GetUnsigned(L"INTERNET_OPTION_CONNECT_TIMEOUT", 0, false), 60000u);
    EXPECT_TRUE(debug.GetBool(L"Use internet timeout settings", false, false));

    // With a receive time-out of one second, an answer that stalls for four
    // fails instead of arriving.
    qvx::CProfilePrivateDebug().SetInt(L"INTERNET_OPTION_RECEIVE_TIMEOUT", 1000);
    const std::wstring stalled =
        ErrorOf([&] { nydrac::CHttpGet(L"NYDRAC", nydrac::CUrl({m_mock.Base(), L"stall"}), L""); });
    EXPECT_NE(stalled, L"(no failure)");
}

TEST_F(HttpTest, AStalledTransferTimesOutNamingItsUrl)
{
    // Far more than the 1000 bytes sent before the pause, so the transfer cannot be complete when
    // it stops.
    const std::string body(200000, 'b');
    // The pauses of 5 and 1 seconds lie on either side of the 2 second limit set below.
    m_mock.Route("/svc/midway", 200, body, ", \"stall_after\": 1000, \"stall\": 5");
    m_mock.Route("/svc/slow", 200, body, ", \"stall_after\": 1000, \"stall\": 1");

    // The first request writes the stall limit in use: a minute.
    nydrac::CHttpGet(L"NYDRAC", nydrac::CUrl({m_mock.Base(), L"slow"}), L"").DownloadString();
    EXPECT_EQ(qvx::CProfilePrivateDebug().GetUnsigned(nydrac::kStallTimeoutName, 0, false), 60000u);

    // A body that stops moving for longer than the limit ends the request,
    // though the receive time-out is longer; the failure names the URL.
    qvx::CProfilePrivateDebug().SetInt(nydrac::kStallTimeoutName, 2000);
    const nydrac::CUrl midway({m_mock.Base(), L"midway"});
    const auto started = std::chrono::steady_clock::now();
    // Constructing the request is enough to fail, so the body is read there and not first in
    // DownloadString().
    EXPECT_EQ(ErrorOf([&] { nydrac::CHttpGet(L"NYDRAC", midway, L""); }),
              L"Timed out | Nothing arrived for 2 seconds from " + midway.AsString());
    // Less than the mock's pause of 5 seconds, so it was the limit that ended the request and not
    // the mock going on.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Still three minutes, so the receive time-out cannot be what ended the request.
    EXPECT_EQ(qvx::CProfilePrivateDebug().GetUnsigned(L"INTERNET_OPTION_RECEIVE_TIMEOUT", 0, false), 180000u);

    // An answer that drips (64 bytes a second) never stalls, but moves less
    // than the lowest rate over the window: it ends as soon, naming the URL.
    m_mock.Route("/svc/drip", 200, std::string(100000, 'd'), ", \"rate\": 64");
    const nydrac::CUrl drip({m_mock.Base(), L"drip"});
    const auto dripStarted = std::chrono::steady_clock::now();
    // Two seconds bring about 128 bytes where 2048 are needed. Left alone, the 100000 bytes would
    // take some 26 minutes.
    EXPECT_EQ(ErrorOf([&] { nydrac::CHttpGet(L"NYDRAC", drip, L""); }),
              L"Transfer too slow | Less than 1024 bytes a second for 2 seconds from " + drip.AsString());
    EXPECT_LT(std::chrono::steady_clock::now() - dripStarted, std::chrono::seconds(6));
    EXPECT_EQ(qvx::CProfilePrivateDebug().GetUnsigned(nydrac::kLowestRateName, 0, false), 1024u);

    // A pause shorter than the limit is waited out.
    nydrac::CHttpGet slow(L"NYDRAC", nydrac::CUrl({m_mock.Base(), L"slow"}), L"");
    EXPECT_EQ(slow.DownloadString(), body);
}

// Only a failure before any answer is one of not reaching the service: a
// body cut short after the service answered is not.
TEST_F(HttpTest, ABodyCutShortIsNoFailureToReachTheService)
{
    m_mock.Route("/svc/cut", 200, std::string(200000, 'c'), ", \"cut_after\": 1000");
    // Three outcomes: no value when nothing failed, false for a failure after the service
    // answered, true when it was not reached. A plain bool could not tell success from the second.
    const auto failureOf = [](const nydrac::CUrl& url) -> std::optional<bool> {
        try {
            nydrac::CHttpGet(L"NYDRAC", url, L"").DownloadString();
        } catch (const env::CExceptionBase& e) {
            return nydrac::IsUnreachable(e);
        }
        return std::nullopt;
    };
    EXPECT_EQ(failureOf(nydrac::CUrl({m_mock.Base(), L"cut"})), std::optional<bool>(false));
    // Nothing listens on the discard port of the loopback address.
    EXPECT_EQ(failureOf(nydrac::CUrl({L"https://127.0.0.1:9/x"})), std::optional<bool>(true));
}

TEST_F(HttpTest, AnAnswerBeyondItsBoundIsRefusedAsItArrives)
{
    // Both answers are 8 MiB against a bound of 1 MiB. One comes without a stated length, so its
    // excess shows only by counting what arrives.
    m_mock.Route("/svc/big", 200, "", ", \"filler\": 8388608, \"no_length\": true");
    m_mock.Route("/svc/told", 200, "", ", \"filler\": 8388608");
    const fs::path file = fs::path(testing::TempDir()) / "qv_nydrac_big.bin";
    fs::remove(file);
    qvx::CProgressMonitor quiet;
    for (const wchar_t* segment : {L"big", L"told"}) {
        const nydrac::CUrl url({m_mock.Base(), segment});
        EXPECT_EQ(ErrorOf([&] { nydrac::CDownloadFile(file.wstring(), url, {}, 1 << 20).Run(quiet); }),
                  L"Answer too large | More than 1048576 bytes from " + url.AsString());
        EXPECT_FALSE(fs::exists(file)) << "nothing is written";
    }
    // The provider list has its bound too, without the caller naming one.
    m_mock.Route("/svc/provider/list?APIVersion=1.0", 200, "", ", \"filler\": 8388608, \"no_length\": true");
    xml::dom2::CServiceParser parser;
    EXPECT_EQ(ErrorOf([&] { nydrac::RequestProviders(parser.Get(), m_mock.Base()); }),
              L"Answer too large | More than 4194304 bytes from " + m_mock.Base() + L"/provider/list?APIVersion=1.0");
    // The bound is inclusive: 8388608 bytes pass under a bound of 8388608.
    nydrac::CDownloadFile(file.wstring(), nydrac::CUrl({m_mock.Base(), L"told"}), {}, 8388608).Run(quiet);
    EXPECT_EQ(fs::file_size(file), 8388608u) << "an answer at its bound is whole";
    fs::remove(file);
}

TEST_F(HttpTest, TrustAndRedirects)
{
    m_mock.Route("/svc/ok", 200, "fine");
    // A second mock has another port and so counts as another origin, which is what the token must
    // not follow to.
    CMockService other;
    ASSERT_GT(other.Port(), 0);
    other.Route("/target", 200, "arrived");
    m_mock.Route("/svc/away", 302, "", ", \"headers\": {\"Location\": \"https://127.0.0.1:" +
                                           std::to_string(other.Port()) + "/target\"}");
    m_mock.Route("/svc/plain", 302, "", ", \"headers\": {\"Location\": \"http://127.0.0.1:" +
                                            std::to_string(other.Port()) + "/target\"}");
    // The other mock has a certificate of its own, trusted here as well: both
    // are signed alike (the same key pair).
    nydrac::CHttpGet away(L"NYDRAC", nydrac::CUrl({m_mock.Base(), L"away"}), L"Authorization: NYDRA-token SECRET2");
    EXPECT_EQ(away.DownloadString(), "arrived");
    // Makes the next check meaningful: the token did go to the first server, so its absence at the
    // second means it was dropped on the redirect.
    EXPECT_NE(m_mock.Requests().find("Authorization: NYDRA-token SECRET2"), std::string::npos);
    EXPECT_EQ(other.Requests().find("Authorization"), std::string::npos) << other.Requests();

    EXPECT_NE(ErrorOf([&] { nydrac::CHttpGet(L"NYDRAC", nydrac::CUrl({m_mock.Base(), L"plain"}), L""); }),
              L"(no failure)")
        << "a redirect to plain http is refused";

    // From here on the mock's certificate is no longer accepted, so this must stay the last step:
    // later requests in this test would fail as well.
    qvx::CProfileLocalMachine(L"Web").SetString(L"CA file", L"");
    const std::wstring untrusted = ErrorOf([&] { nydrac::CHttpGet(L"NYDRAC", nydrac::CUrl({m_mock.Base(), L"ok"}), L""); });
    EXPECT_NE(untrusted, L"(no failure)");
    EXPECT_EQ(untrusted.find(L"SECRET"), std::wstring::npos);
}

} // namespace
