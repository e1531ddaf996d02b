/*
 * Reads or writes a text file in which each line holds one value. ReadValue fetches a line,
 * WriteValue puts out text without a line end, and NextLine finishes the current line and tells
 * whether another can follow. A file error in any of them, or the end of the input, makes the
 * object unusable; reads then give empty text and writes do nothing.
 */
#include <qvx/ProfileFile.h>

#include <plat/Text.h>

namespace qvx {

namespace {

const size_t READ_CHUNK = 4096;

// Text files made on other systems arrive in either encoding; a valid
// UTF-8 line is taken as such, any other as the 8-bit code page.
std::wstring DecodeLine(const std::string& line)
{
    std::wstring text = plat::text::FromUtf8(line);
    // A replacement character that the line does not itself contain (EF BF BD) marks bytes that
    // were not UTF-8.
    if (text.find(L'\uFFFD') != std::wstring::npos && line.find("\xEF\xBF\xBD") == std::string::npos)
        return plat::text::FromAnsi(line);
    return text;
}

} // namespace

CProfileFile::CProfileFile(const std::wstring& fileName, int mode)
    : m_mode(mode == modeRead ? modeRead : modeWrite), m_usable(false), m_position(0), m_endOfFile(false)
{
    try {
        if (m_mode == modeRead)
            m_file.Open(plat::text::ToUtf8(fileName), plat::fs::Access::Read, plat::fs::Share::DenyNone,
                        plat::fs::Disposition::OpenExisting);
        else
            m_file.Open(plat::text::ToUtf8(fileName), plat::fs::Access::Write, plat::fs::Share::DenyWrite,
                        plat::fs::Disposition::CreateAlways);
        m_usable = true;
    } catch (const plat::fs::CFileError&) {
        m_usable = false;
    }
}

CProfileFile::~CProfileFile()
{
    // The last value may still be held, so it must go out before the file closes.
    if (m_mode == modeWrite)
        Flush();
    m_file.Close();
}

bool CProfileFile::ReadLine(std::string& line)
{
    line.clear();
    while (true) {
        const size_t feed = m_buffer.find('\n');
        if (feed != std::string::npos) {
            line.assign(m_buffer, 0, feed);
            m_buffer.erase(0, feed + 1);
            // Counts bytes handed out as lines, not bytes read ahead: for "ab\r\ncd" it is 4 after
            // the first line, though the buffer has taken in all 6. NextLine compares it with the
            // file size.
            m_position += feed + 1;
            break;
        }
        if (m_endOfFile) {
            // A file that ends in a line feed has no further, empty line.
            if (m_buffer.empty())
                return false;
            // The last line, without a line end.
            line.swap(m_buffer);
            m_buffer.clear();
            m_position += line.size();
            break;
        }
        char chunk[READ_CHUNK];
        const size_t got = m_file.Read(chunk, sizeof chunk);
        if (got == 0)
            m_endOfFile = true;
        m_buffer.append(chunk, got);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

std::wstring CProfileFile::ReadValue()
{
    if (!m_usable || m_mode != modeRead)
        return std::wstring();
    std::string line;
    try {
        if (!ReadLine(line)) {
            m_usable = false;
            return std::wstring();
        }
    } catch (const plat::fs::CFileError&) {
        m_usable = false;
        return std::wstring();
    }
    return DecodeLine(line);
}

void CProfileFile::WriteValue(const std::wstring& text)
{
    if (!m_usable || m_mode != modeWrite)
        return;
    try {
        const std::string bytes = plat::text::ToUtf8(text);
        m_file.Write(bytes.data(), bytes.size());
    } catch (const plat::fs::CFileError&) {
        m_usable = false;
    }
}

bool CProfileFile::NextLine()
{
    if (!m_usable)
        return false;
    // Writing, this puts the value before its line end; reading, it drops the unread items so that
    // the next parse fetches a new line.
    Flush();
    if (m_mode == modeWrite) {
        if (m_usable) {
            try {
                m_file.Write("\n", 1);
            } catch (const plat::fs::CFileError&) {
                m_usable = false;
            }
        }
        return m_usable;
    }
    try {
        if (m_position < m_file.Size())
            return true;
    } catch (const plat::fs::CFileError&) {
    }
    m_usable = false;
    return false;
}

} // namespace qvx
