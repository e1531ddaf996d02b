#include <qvx/XmlOutputDocument.h>

#include <env/Exception.h>
#include <file/Utf.h>
#include <xml/XmlText.h>

#include <sstream>

namespace qvx {

std::string CXmlOutputDocument::Write() const
{
    if (m_encoding == kUtf16)
        throw env::CExceptionUser(L"Failed to output xml", L"Can't output utf16 document to narrow stream",
                                  L"OutputDocument.cpp", 29);
    std::wostringstream text;
    SetXmlLineEndMode(text, m_lineEndMode);
    xml::WriteEmptyElements(text) = m_writeEmptyElements ? 1 : 0;
    text << L"<?xml version=\"1.0\" encoding=\"" << (m_encoding == kUtf8 ? L"UTF-8" : L"UTF-7") << L"\"?>\n";
    m_root->Write(text);
    return m_encoding == kUtf8 ? file::ToUtf8(text.str()) : file::ToUtf7(text.str());
}

} // namespace qvx
