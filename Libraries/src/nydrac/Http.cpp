#include <nydrac/Http.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProfileLocalMachine.h>
#include <qvx/ProfilePrivateDebug.h>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cwctype>

namespace nydrac {
namespace {

// libcurl's process-wide set-up, done once before the first handle.
void EnsureCurlGlobal()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

std::wstring FromCurl(const char* text)
{
    return text ? plat::text::FromUtf8(text) : std::wstring();
}

// One part of a split URL, or empty.
std::wstring UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK)
        return {};
    std::wstring out = FromCurl(text);
    curl_free(text);
    return out;
}

// Bytes without a byte moved for longer than the receive time-out end the
// request; the transport's own values when the settings are not used.
constexpr uint32_t kTransportTimeoutMs = 60000;
// The lines of CHttpGet's failures that IsUnreachable tells apart.
constexpr int kLineNotHttps = 75;
constexpr int kLineTimedOut = 97;
constexpr int kLineTransport = 98;
constexpr int kLineTransportAfterAnswer = 99;
constexpr size_t kMemoryBodyLimit = 1 << 20;
constexpr size_t kFileChunk = 262144;

} // namespace

CUrl::CUrl(const std::vector<std::wstring>& segments)
{
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0 && (m_text.empty() || m_text.back() != L'/'))
            m_text += L'/';
        m_text += segments[i];
    }
    CURLU* url = curl_url();
    if (!url)
        throw env::CExceptionUser(L"Invalid URL", L"", L"URL", 31);
    const std::string utf8 = plat::text::ToUtf8(m_text);
    if (curl_url_set(url, CURLUPART_URL, utf8.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        curl_url_cleanup(url);
        throw env::CExceptionUser(L"Invalid URL", L"", L"URL", 31);
    }
    std::wstring scheme = UrlPart(url, CURLUPART_SCHEME);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c))); });
    if (scheme != L"http" && scheme != L"https") {
        curl_url_cleanup(url);
        throw env::CExceptionUser(L"Invalid URL service type", L"Only http and https are supported", L"URL", 34);
    }
    m_secure = scheme == L"https";
    m_server = UrlPart(url, CURLUPART_HOST);
    const std::wstring port = UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    m_port = static_cast<uint16_t>(port.empty() ? (m_secure ? 443 : 80) : std::stoul(port));
    m_object = UrlPart(url, CURLUPART_PATH);
    const std::wstring query = UrlPart(url, CURLUPART_QUERY);
    if (!query.empty())
        m_object += L"?" + query;
    curl_url_cleanup(url);
}

std::wstring PadLeftZero(const std::wstring& text, size_t width)
{
    return text.size() >= width ? text : std::wstring(width - text.size(), L'0') + text;
}

std::wstring HttpDate(const pvc::CDateTime& time)
{
    if (time.IsNull())
        return {};
    static const wchar_t* const kDays[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    static const wchar_t* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                             L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    const pvc::CTimeZone& utc = pvc::CTimeZone::Utc();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    time.SplitDate(year, month, day, utc, pvc::DaylightModes::Automatic);
    time.SplitTime(hour, minute, second, millisecond, utc, pvc::DaylightModes::Automatic);
    const int weekday = time.DayOfWeek(utc, pvc::DaylightModes::Automatic);
    return std::wstring(kDays[weekday]) + L", " + PadLeftZero(std::to_wstring(day), 2) + L" " + kMonths[month - 1] +
           L" " + std::to_wstring(year) + L" " + PadLeftZero(std::to_wstring(hour), 2) + L":" +
           PadLeftZero(std::to_wstring(minute), 2) + L":" + PadLeftZero(std::to_wstring(second), 2) + L" GMT";
}

void CRequestHeaders::SetNoCache() { m_noCache = L"Cache-Control: no-cache\r\nPragma: no-cache"; }

void CRequestHeaders::SetIfModifiedSince(const pvc::CDateTime& time)
{
    m_ifModifiedSince = L"If-Modified-Since: " + HttpDate(time);
}

void CRequestHeaders::SetAuthorization(const std::wstring& scheme, const std::wstring& token)
{
    m_authorization = L"Authorization: " + scheme + L" " + token;
}

std::wstring CRequestHeaders::Text() const
{
    std::wstring text;
    for (const std::wstring* slot : {&m_noCache, &m_ifModifiedSince, &m_authorization}) {
        if (slot->empty())
            continue;
        if (!text.empty())
            text += L"\r\n";
        text += *slot;
    }
    return text;
}

std::wstring CHttpStatus::Text() const
{
    static const struct {
        uint32_t code;
        const wchar_t* text;
    } kTexts[] = {
        {100, L"100 Continue"}, {101, L"101 Switching Protocols"}, {200, L"200 OK"}, {201, L"201 Created"},
        {202, L"202 Accepted"}, {203, L"203 Non-Authoritative Information"}, {204, L"204 No Content"},
        {205, L"205 Reset Content"}, {206, L"206 Partial Content"}, {300, L"300 Multiple Choices"},
        {301, L"301 Moved Permanently"}, {302, L"302 Found"}, {303, L"303 See Other"}, {304, L"304 Not Modified"},
        {305, L"305 Use Proxy"}, {307, L"307 Temporary Redirect"}, {400, L"400 Bad Request"},
        {401, L"401 Unauthorized"}, {402, L"402 Payment Required"}, {403, L"403 Forbidden"},
        {404, L"404 Not Found"}, {405, L"405 Method Not Allowed"}, {406, L"406 Not Acceptable"},
        {407, L"407 Proxy Authentication Required"}, {408, L"408 Request Time-out"}, {409, L"409 Conflict"},
        {410, L"410 Gone"}, {411, L"411 Length Required"}, {412, L"412 Precondition Failed"},
        {413, L"413 Request Entity Too Large"}, {414, L"414 Request-URI Too Large"},
        {415, L"415 Unsupported Media Type"}, {416, L"416 Requested range not satisfiable"},
        {417, L"417 Expectation Failed"}, {500, L"500 Internal Server Error"}, {501, L"501 Not Implemented"},
        {502, L"502 Bad Gateway"}, {503, L"503 Service Unavailable"}, {504, L"504 Gateway Time-out"},
        {505, L"505 HTTP Version not supported"},
    };
    for (const auto& t : kTexts)
        if (t.code == m_code)
            return t.text;
    return L" Unknown status value " + qvx::FormatIntegerForLocale(static_cast<double>(m_code));
}

void CHttpStatus::ThrowIfError() const
{
    if (m_code >= 300) {
        const std::wstring text = Text();
        throw env::CExceptionUser(text, text, L"HttpStatus", 67);
    }
}

std::wstring TimeoutOptionName(int option)
{
    switch (option) {
    case 2: return L"INTERNET_OPTION_CONNECT_TIMEOUT";
    case 5: return L"INTERNET_OPTION_SEND_TIMEOUT";
    case 6: return L"INTERNET_OPTION_RECEIVE_TIMEOUT";
    default: return {};
    }
}

uint32_t GetTimeoutDefault(int option)
{
    env::CContextScope scope(L"GetTimeoutDefault", TimeoutOptionName(option), L"http", 36);
    return option == 6 ? 180000u : kTransportTimeoutMs;
}

struct CHttpGet::SBody {
    std::string memory;
    FILE* spill = nullptr; // the bytes beyond the memory's limit, in an unnamed temporary file
    uint64_t total = 0;
    uint64_t limit = UINT64_MAX;
    bool failed = false;
    bool tooLarge = false;
    // The stall watch: the bytes moved when last seen to move, and when.
    std::chrono::milliseconds stallLimit{0};
    curl_off_t moved = -1;
    std::chrono::steady_clock::time_point movedAt;
    bool stalled = false;
    // The rate watch: the bytes moved at the start of the current window.
    uint64_t lowestRate = 0; // bytes a second; 0 for none
    bool windowStarted = false;
    curl_off_t windowMoved = 0;
    std::chrono::steady_clock::time_point windowAt;
    bool tooSlow = false;

    ~SBody()
    {
        if (spill)
            std::fclose(spill);
    }

    size_t Append(const char* data, size_t size)
    {
        if (size > limit - total) {
            tooLarge = true;
            return 0;
        }
        if (!spill && memory.size() + size <= kMemoryBodyLimit) {
            memory.append(data, size);
        } else {
            if (!spill && !(spill = std::tmpfile())) {
                failed = true;
                return 0;
            }
            if (std::fwrite(data, 1, size, spill) != size) {
                failed = true;
                return 0;
            }
        }
        total += size;
        return size;
    }

    // Calls the sink with every piece of the body, in order, at most `chunk`
    // bytes at a time.
    template <class Sink>
    void ForEachChunk(size_t chunk, Sink&& sink)
    {
        for (size_t at = 0; at < memory.size(); at += chunk)
            sink(memory.data() + at, std::min(chunk, memory.size() - at));
        if (!spill)
            return;
        std::rewind(spill);
        std::vector<char> buffer(chunk);
        size_t n;
        while ((n = std::fread(buffer.data(), 1, chunk, spill)) > 0)
            sink(buffer.data(), n);
    }
};

namespace {

size_t WriteBodyCallback(char* data, size_t size, size_t count, void* user)
{
    return static_cast<CHttpGet::SBody*>(user)->Append(data, size * count);
}

// Ends a transfer on which no byte has moved, either way, for the stall
// limit, or which moved less than the lowest rate over such a window. The
// transport's own low-speed check averages over several seconds and lets a
// stalled answer hang on well past its limit.
int StallWatchCallback(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto& body = *static_cast<CHttpGet::SBody*>(user);
    const auto now = std::chrono::steady_clock::now();
    const curl_off_t moved = downloaded + uploaded;
    if (moved != body.moved) {
        body.moved = moved;
        body.movedAt = now;
    } else if (now - body.movedAt >= body.stallLimit) {
        body.stalled = true;
        return 1;
    }
    // Whole windows of the stall limit from the first byte on, each of which
    // must move the lowest rate's worth of bytes: an answer that drips never
    // stalls. A window in which nothing moved is a stall.
    if (!body.windowStarted && moved > 0) {
        body.windowStarted = true;
        body.windowMoved = moved;
        body.windowAt = now;
    }
    if (body.lowestRate && body.windowStarted && now - body.windowAt >= body.stallLimit) {
        const double seconds = std::chrono::duration<double>(now - body.windowAt).count();
        if (static_cast<double>(moved - body.windowMoved) < seconds * static_cast<double>(body.lowestRate)) {
            (moved == body.windowMoved ? body.stalled : body.tooSlow) = true;
            return 1;
        }
        body.windowMoved = moved;
        body.windowAt = now;
    }
    return 0;
}

// The time-out of one option in milliseconds, as the settings have it
// (written back, so they show the values in use); 0 when the settings are
// not to be used.
uint32_t ApplyTimeout(int option)
{
    const uint32_t fallback = GetTimeoutDefault(option);
    qvx::CProfilePrivateDebug debug;
    const uint32_t value = debug.GetUnsigned(TimeoutOptionName(option), fallback, true);
    const bool use = debug.GetBool(L"Use internet timeout settings", true, true);
    return use ? value : 0;
}

// The lowest rate a transfer must keep over each window, in bytes a second
// (written back like the time-outs); 0 for none.
uint32_t LowestRate()
{
    qvx::CProfilePrivateDebug debug;
    return debug.GetUnsigned(kLowestRateName, kLowestRateDefault, true);
}

// The milliseconds without a byte moved after which a transfer ends: the
// stall time-out or the receive time-out, the shorter (the transport's own
// when the settings are not used).
uint32_t StallMilliseconds(uint32_t receiveMs)
{
    qvx::CProfilePrivateDebug debug;
    const uint32_t stall = debug.GetUnsigned(kStallTimeoutName, kStallTimeoutDefaultMs, true);
    const bool use = debug.GetBool(L"Use internet timeout settings", true, true);
    uint32_t ms = kTransportTimeoutMs;
    if (use) {
        ms = stall ? stall : kTransportTimeoutMs;
        if (receiveMs)
            ms = std::min(ms, receiveMs);
    }
    return ms;
}

struct SCurlHandles {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    ~SCurlHandles()
    {
        if (headers)
            curl_slist_free_all(headers);
        if (easy)
            curl_easy_cleanup(easy);
    }
};

} // namespace

CHttpGet::CHttpGet(const std::wstring& agent, const CUrl& url, const std::wstring& headers, uint64_t maxBody)
    : m_url(url), m_body(std::make_unique<SBody>())
{
    m_body->limit = maxBody;
    env::CContextScope scope(L"Making request via internet", L"GET request", L"http", 73);
    if (!m_url.IsSecure())
        throw env::CExceptionUser(L"Invalid URL service type", L"Only https is supported", L"http", kLineNotHttps);
    const uint32_t connectMs = ApplyTimeout(2);
    const uint32_t sendMs = ApplyTimeout(5);
    const uint32_t receiveMs = ApplyTimeout(6);
    (void)sendMs; // a GET's request goes out at once; the wait is in the answer

    EnsureCurlGlobal();
    SCurlHandles curl;
    curl.easy = curl_easy_init();
    if (!curl.easy)
        throw env::CExceptionUser(L"Request failed", L"", L"http", 93);
    char errors[CURL_ERROR_SIZE] = {};
    const std::string text = plat::text::ToUtf8(m_url.AsString());
    const std::string userAgent = plat::text::ToUtf8(agent);
    CURL* h = curl.easy;
    curl_easy_setopt(h, CURLOPT_URL, text.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile =
        plat::text::ToUtf8(qvx::CProfileLocalMachine(L"Web").GetString(L"CA file", L"", false));
    if (!caFile.empty()) {
        // The one extra authority beside the system's store.
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(h, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    const uint32_t stallMs = StallMilliseconds(receiveMs);
    const long stallSeconds = static_cast<long>((static_cast<uint64_t>(stallMs) + 999) / 1000);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs ? connectMs : kTransportTimeoutMs));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    m_body->stallLimit = std::chrono::milliseconds(stallMs);
    m_body->movedAt = std::chrono::steady_clock::now();
    m_body->lowestRate = LowestRate();
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &StallWatchCallback);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, m_body.get());
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    if (maxBody < static_cast<uint64_t>(INT64_MAX))
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
    for (const std::wstring& line : [&] {
             std::vector<std::wstring> lines;
             size_t start = 0;
             while (start <= headers.size()) {
                 const size_t end = headers.find(L"\r\n", start);
                 const std::wstring line = headers.substr(start, end == std::wstring::npos ? end : end - start);
                 if (!line.empty())
                     lines.push_back(line);
                 if (end == std::wstring::npos)
                     break;
                 start = end + 2;
             }
             return lines;
         }())
        curl.headers = curl_slist_append(curl.headers, plat::text::ToUtf8(line).c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBodyCallback);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, m_body.get());

    CURLcode result;
    {
        env::CContextScope sending(L"Sending request", L"Sending request", L"http", 90);
        result = curl_easy_perform(h);
    }
    if (result != CURLE_OK) {
        if (m_body->failed)
            throw env::CExceptionUser(L"Unable to keep the answer", L"No room for the answer's body", L"http", 96);
        if (m_body->tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            throw env::CExceptionUser(L"Answer too large",
                                      L"More than " + std::to_wstring(maxBody) + L" bytes from " + m_url.AsString(),
                                      L"http", 97);
        if (m_body->tooSlow)
            throw env::CExceptionUser(L"Transfer too slow",
                                      L"Less than " + std::to_wstring(m_body->lowestRate) + L" bytes a second for " +
                                          std::to_wstring(stallSeconds) + L" seconds from " + m_url.AsString(),
                                      L"http", 97);
        if (result == CURLE_OPERATION_TIMEDOUT || m_body->stalled) {
            curl_off_t connected = 0;
            curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connected);
            throw env::CExceptionUser(L"Timed out",
                                      connected > 0 ? L"Nothing arrived for " + std::to_wstring(stallSeconds) +
                                                          L" seconds from " + m_url.AsString()
                                                    : L"No connection to " + m_url.AsString(),
                                      L"http", kLineTimedOut);
        }
        const std::wstring detail = errors[0] ? FromCurl(errors) : FromCurl(curl_easy_strerror(result));
        // A connection lost after the service answered (a body cut short)
        // is no failure to reach it.
        long answered = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answered);
        throw env::CExceptionUser(FromCurl(curl_easy_strerror(result)), detail, L"http",
                                  answered == 0 ? kLineTransport : kLineTransportAfterAnswer);
    }
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    m_status = static_cast<uint32_t>(code);
    if (m_status == 304) {
        m_notModified = true;
    } else {
        CHttpStatus(m_status).ThrowIfError();
    }
}

CHttpGet::~CHttpGet() = default;

bool IsUnreachable(const env::CExceptionBase& failure)
{
    if (failure.GetSourceFile() == L"URL")
        return true;
    if (failure.GetSourceFile() != L"http")
        return false;
    const int line = failure.GetSourceLine();
    return line == kLineNotHttps || line == kLineTransport ||
           (line == kLineTimedOut && failure.GetDetail().rfind(L"No connection to ", 0) == 0);
}

void CHttpGet::DownloadFile(const std::wstring& path)
{
    env::CContextScope scope(L"Download file", m_url.AsString(), L"http", 115);
    if (m_notModified)
        throw env::CExceptionUser(L"304 Not Modified", m_url.AsString(), L"http", 119);
    env::CContextScope downloading(L"Downloading file", path, L"http", 167);
    plat::fs::CFile file(plat::text::ToUtf8(path), plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                         plat::fs::Disposition::CreateAlways);
    uint64_t written = 0;
    m_body->ForEachChunk(kFileChunk, [&](const char* data, size_t size) {
        env::CContextScope loop(L"Download loop", env::FormatNamedValue(L"totalDownload", std::to_wstring(written)),
                                L"http", 177);
        file.Write(data, size);
        written += size;
    });
    file.Close();
}

std::string CHttpGet::DownloadString()
{
    env::CContextScope scope(L"Download string", m_url.AsString(), L"http", 127);
    if (m_notModified)
        throw env::CExceptionUser(L"304 Not Modified", m_url.AsString(), L"http", 131);
    std::string body;
    body.reserve(static_cast<size_t>(m_body->total));
    m_body->ForEachChunk(16384, [&](const char* data, size_t size) { body.append(data, size); });
    return body;
}

} // namespace nydrac
