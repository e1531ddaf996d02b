/*
 * Builds the addresses of the update service and fetches its provider list and catalogue zips.
 * RequestProviders downloads the list as text and passes it to ReadProviderList, while
 * CRequestCatalog downloads a zip to a file through CDownloadFile. Provider Ids are checked before
 * they become part of a path or an address.
 */
#include <nydrac/Requests.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FolderOperations.h>
#include <file/WorkingFolder.h>
#include <plat/Text.h>
#include <xml/Dom2.h>

namespace nydrac {

namespace {
constexpr const wchar_t* kAgent = L"NYDRAC";
constexpr const wchar_t* kApiQuery = L"?APIVersion=1.0";
} // namespace

// The throwing form of IsValidProviderId, for callers that cannot go on without the Id.
// CGetLatestCatalogs::Run tests the Id itself so that it can skip the provider.
void CheckProviderId(const std::wstring& id)
{
    if (!IsValidProviderId(id))
        throw env::CExceptionUser(L"Invalid provider Id", id, L"RequestProviders", 12);
}

void CDownloadFile::Run(qvx::CProgressMonitor& /*monitor*/)
{
    env::CContextScope scope(L"Downloading file",
                             env::FormatNamedValue(L"_file", m_path) + L" " +
                                 env::FormatNamedValue(L"_url.AsString()", m_url.AsString()),
                             L"DownloadFile", 21);
    // The answer's status is read before its body. When it is not modified, nothing is written to
    // m_path, so callers must ask NotModified before using the file.
    CHttpGet request(kAgent, m_url, m_headers.Text(), m_maxBody);
    m_notModified = request.NotModified();
    if (!m_notModified)
        request.DownloadFile(m_path);
}

// Providers keep the order of the document. A Providers element with no children gives an empty
// list, whereas a missing one is an error.
std::vector<SProvider> ReadProviderList(xc::XercesDOMParser& parser, const std::string& text,
                                        const std::wstring& name)
{
    return xml::ConvertXercesExceptions(L"RequestProviders", 37, [&] {
        xc::DOMDocument* document = xml::dom2::ParseText(parser, text, plat::text::ToUtf8(name));
        xc::DOMElement* response = xml::dom2::GetSingleElement(document, L"ProviderListResponse");
        // Thrown as a DOMException so that a missing element passes through the same conversion as
        // the parser's own errors.
        if (!response)
            throw xc::DOMException(xc::DOMException::NOT_FOUND_ERR);
        xc::DOMElement* providers = xml::dom2::FindFirstElement(document, response, L"Providers");
        if (!providers)
            throw xc::DOMException(xc::DOMException::NOT_FOUND_ERR);
        std::vector<SProvider> result;
        for (xc::DOMElement* element : xml::dom2::CElementsByName(document, providers, L"Provider")) {
            SProvider provider;
            provider.Read(document, element);
            result.push_back(provider);
        }
        return result;
    });
}

std::vector<SProvider> RequestProviders(xc::XercesDOMParser& parser, const std::wstring& baseUrl)
{
    env::CContextScope scope(L"Requesting NYDRA providers", L"Requesting NYDRA providers", L"RequestProviders", 16);
    const CUrl url({baseUrl, L"provider", std::wstring(L"list") + kApiQuery});
    CHttpGet request(kAgent, url, L"", kMaxSmallAnswerBytes);
    const std::string body = request.DownloadString();
    if (body.empty())
        throw env::CExceptionUser(L"Empty chart provider list", L"Empty chart provider list", L"RequestProviders", 30);
    return ReadProviderList(parser, body, L"provider list " + url.AsString());
}

// The zip is first written to a temporary path in Download. It is registered and committed as
// Working/Id.zip only after the fetch has returned, so a failed or not modified answer never
// reaches the commit.
CRequestCatalog::CRequestCatalog(const std::wstring& baseUrl, const SProvider& provider,
                                 const file::CFolderName& root, const pvc::CDateTime& held)
{
    CheckProviderId(provider.Id);
    const file::CFolderName working = root.CombineFolder(L"Working");
    m_path = working.Combine(provider.Id + L".zip");
    const file::CFolderName download = root.CombineFolder(L"Download");
    file::CreateFolderPath(download);
    file::CreateFolderPath(working);
    file::CWorkingFolder folder(download);
    const file::CFileName temporary = folder.GetWorkingPath(m_path);
    // A file left by an interrupted run would otherwise be in the way of the new download.
    if (temporary.Exists())
        temporary.Delete();
    CRequestHeaders headers;
    headers.SetNoCache();
    if (!held.IsNull())
        headers.SetIfModifiedSince(held);
    const CUrl url({baseUrl, L"Catalog", L"Get", provider.Id + kApiQuery});
    m_url = url.AsString();
    CDownloadFile fetch(temporary.AsString(), url, headers, kMaxCatalogueZipBytes);
    // Run requires a monitor but ignores it, so this one reports to nobody.
    qvx::CProgressMonitor monitor;
    fetch.Run(monitor);
    if (fetch.NotModified()) {
        m_notModified = true;
        return;
    }
    folder.Register(m_path);
    folder.Commit();
}

// The query is attached to the last part of the path. For edition 8, update 11 that is not a base,
// the address ends in the parts 8, 11 and 0?APIVersion=1.0.
CUrl ChartDataUrl(const std::wstring& baseUrl, const SProvider& provider, const std::wstring& cellName,
                  const CEncCellVersion& version)
{
    CheckProviderId(provider.Id);
    return CUrl({baseUrl, L"Data", L"Download", provider.Id, cellName, std::to_wstring(version.Edition),
                 std::to_wstring(version.UpdateNo), std::wstring(version.IsBase ? L"1" : L"0") + kApiQuery});
}

} // namespace nydrac
