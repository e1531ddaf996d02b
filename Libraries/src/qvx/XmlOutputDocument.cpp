#include <qvx/XmlOutputDocument.h>

#include <env/Exception.h>
#include <plat/Text.h>
#include <xml/XmlText.h>

#include <sstream>

namespace qvx {

std::string CXmlOutputDocument::Write() const
{
    if (m_encoding == kUtf16)
        throw env::CExceptionUser(L"Failed to output xml", L"Can't output utf16 document to narrow stream",
                                  L"OutputDocument.cpp", 29);
    if (m_encoding != kUtf8)
        throw env::CExceptionUser(L"Failed to output xml", L"Only UTF-8 documents can be written",
                                  L"OutputDocument.cpp", 33);
    std::wostringstream text;
    xml::NewlineMode(text) = 2;
    xml::WriteEmptyElements(text) = m_writeEmptyElements ? 1 : 0;
    text << L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    m_root->Write(text);
    return plat::text::ToUtf8(text.str());
}

} // namespace qvx
