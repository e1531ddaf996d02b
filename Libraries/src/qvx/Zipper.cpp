/*
 * Builds a zip archive in memory with libzip and hands its bytes out as a vector. A
 * reference-counted memory source backs the open archive: the object holds one reference, and Open
 * gives the archive another, which closing or discarding it drops. Added blocks are queued as
 * entries and compressed when WriteToMemory closes the archive, copies the bytes out and reopens
 * on them, so more blocks can follow. A failed close or reopen leaves no archive open, and later
 * adds and writes then throw.
 */
#include <qvx/Zipper.h>

#include "ZipLocalHeaders.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Scopes and exceptions report these constants as their source position, so the reported position
// does not move when code is added above.
constexpr const wchar_t* kZipperSource = L"Zipper.cpp";
constexpr int kLineCreate = 24;
constexpr int kLineAdd = 68;
constexpr int kLineWrite = 91;

// The returned text may belong to the error object, so this has to run before zip_error_fini.
std::wstring ErrorText(zip_error_t* error)
{
    return plat::text::FromUtf8(zip_error_strerror(error));
}

// The empty archive: an end record and nothing else. The library writes
// nothing at all for an archive without entries.
constexpr uint8_t kEmptyArchive[22] = {0x50, 0x4B, 0x05, 0x06};

} // namespace

CZipper::CZipper(bool useSignature, const wchar_t* password) : m_useSignature(useSignature)
{
    env::CContextScope scope(L"Creating a zip archive",
                             env::FormatNamedValue(L"use_quarvane_signature", useSignature ? L"true" : L"false"),
                             kZipperSource, kLineCreate);
    zip_error_t error;
    zip_error_init(&error);
    m_memoryFile = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (m_memoryFile == nullptr) {
        const std::wstring text = ErrorText(&error);
        zip_error_fini(&error);
        throw env::CExceptionUser(L"Failed to create a zip archive in memory", text, kZipperSource, kLineCreate);
    }
    zip_error_fini(&error);
    // A constructor that throws gets no destructor call, so the archive and the memory file are
    // released here by hand. Open leaves m_archive null when it fails, which keeps the discard
    // from running twice.
    try {
        if (password != nullptr) {
            m_password = plat::text::ToUtf8(password);
            m_hasPassword = true;
        }
        Open(ZIP_CREATE | ZIP_TRUNCATE);
    } catch (...) {
        if (m_archive != nullptr)
            zip_discard(m_archive);
        zip_source_free(m_memoryFile);
        throw;
    }
}

CZipper::~CZipper()
{
    if (m_archive != nullptr)
        zip_discard(m_archive);
    zip_source_free(m_memoryFile);
    std::fill(m_password.begin(), m_password.end(), '\0');
}

// The default password belongs to the archive handle, not to the memory file, so it is set again
// on each open; without that, encrypted entries added after a write would have no password.
void CZipper::Open(int flags)
{
    // The archive takes a reference to the memory file and drops it when it
    // is closed; ours keeps the bytes alive across that.
    zip_source_keep(m_memoryFile);
    zip_error_t error;
    zip_error_init(&error);
    m_archive = zip_open_from_source(m_memoryFile, flags, &error);
    if (m_archive == nullptr) {
        zip_source_free(m_memoryFile); // the reference meant for the archive
        const std::wstring text = ErrorText(&error);
        zip_error_fini(&error);
        throw env::CExceptionUser(L"Failed to create a zip archive in memory", text, kZipperSource, kLineCreate);
    }
    zip_error_fini(&error);
    if (m_hasPassword && zip_set_default_password(m_archive, m_password.c_str()) != 0) {
        const std::wstring text = plat::text::FromUtf8(zip_strerror(m_archive));
        // Discarding also drops the reference taken above, so no separate zip_source_free is
        // needed here, unlike after a failed open.
        zip_discard(m_archive);
        m_archive = nullptr;
        throw env::CExceptionUser(L"Failed to create a zip archive in memory", text, kZipperSource, kLineCreate);
    }
}

void CZipper::AddNamedBlock(const void* data, uint32_t length, std::wstring name)
{
    // An unnamed block is named after the current entry count: in an archive that holds three
    // entries it becomes "3".
    if (name.empty()) {
        const zip_int64_t entries = m_archive != nullptr ? zip_get_num_entries(m_archive, 0) : 0;
        char number[32];
        std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(entries < 0 ? 0 : entries));
        name = plat::text::FromUtf8(number);
    }
    char lengthText[16];
    std::snprintf(lengthText, sizeof lengthText, "%u", length);
    env::CContextScope scope(L"Adding a named block of memory to the archive",
                             env::FormatNamedValue(L"length", plat::text::FromUtf8(lengthText)) + L" " +
                                 env::FormatNamedValue(L"name", name),
                             kZipperSource, kLineAdd);
    // This lambda always throws, so the code after each check runs only when the check passed.
    auto fail = [&](const std::wstring& why) {
        throw env::CExceptionUser(L"Failed to add a block to the zip archive", why, kZipperSource, kLineAdd);
    };
    if (m_archive == nullptr)
        fail(L"The archive is not open");
    // A null pointer is accepted with length 0 and gives an empty entry; copy then stays null as
    // well.
    if (data == nullptr && length != 0)
        fail(L"No data");

    // The library compresses when the archive is written, so it gets a copy
    // it owns: the caller's block need not outlive this call.
    void* copy = nullptr;
    if (length != 0) {
        copy = std::malloc(length);
        if (copy == nullptr)
            fail(L"Out of memory");
        std::memcpy(copy, data, length);
    }
    // The last argument makes the source free the copy when it is itself freed. Only when no
    // source could be made does the copy have to be freed here.
    zip_source_t* block = zip_source_buffer(m_archive, copy, length, 1);
    if (block == nullptr) {
        std::free(copy);
        fail(plat::text::FromUtf8(zip_strerror(m_archive)));
    }
    const std::string utf8Name = plat::text::ToUtf8(name);
    // On success the archive owns the source; on failure it is still ours to free. Without
    // ZIP_FL_OVERWRITE, a name already in the archive makes this call fail.
    const zip_int64_t index = zip_file_add(m_archive, utf8Name.c_str(), block, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(block);
        fail(plat::text::FromUtf8(zip_strerror(m_archive)));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    // The null password tells the library to use the default one that Open set.
    if (zip_set_file_compression(m_archive, entry, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(m_level)) != 0 ||
        (m_hasPassword && zip_file_set_encryption(m_archive, entry, ZIP_EM_AES_256, nullptr) != 0)) {
        const std::wstring why = plat::text::FromUtf8(zip_strerror(m_archive));
        // The entry is already in the archive at this point, so it is taken out again rather than
        // written with the wrong settings. The error text is read first, before another call can
        // change it.
        zip_delete(m_archive, entry);
        fail(why);
    }
}

void CZipper::WriteToMemory(std::vector<uint8_t>& out)
{
    auto fail = [&](const std::wstring& why) {
        throw env::CExceptionUser(L"Failed to write the zip archive", why, kZipperSource, kLineWrite);
    };
    if (m_archive == nullptr)
        fail(L"The archive is not open");

    // Writing out is closing: the library builds entries and the central
    // directory into the memory file and lets go of the archive, which is
    // then opened again on the bytes just written.
    if (zip_close(m_archive) != 0) {
        // The text belongs to the archive handle and has to be copied before the discard frees it.
        const std::wstring why = plat::text::FromUtf8(zip_strerror(m_archive));
        zip_discard(m_archive);
        m_archive = nullptr;
        fail(why);
    }
    m_archive = nullptr;

    // The result is gathered in a local vector and moved to the caller at the very end, so a
    // failure on the way leaves the caller's vector as it was.
    std::vector<uint8_t> bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    const bool written = zip_source_stat(m_memoryFile, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0 && st.size > 0;
    if (written) {
        if (zip_source_open(m_memoryFile) != 0)
            fail(plat::text::FromUtf8(zip_error_strerror(zip_source_error(m_memoryFile))));
        bytes.resize(static_cast<size_t>(st.size));
        const zip_int64_t got = zip_source_read(m_memoryFile, bytes.data(), bytes.size());
        zip_source_close(m_memoryFile);
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
            fail(L"The archive could not be read back from memory");
    } else {
        // The library writes nothing at all for an archive without entries
        // and leaves its memory file unusable; start on a fresh one.
        bytes.assign(std::begin(kEmptyArchive), std::end(kEmptyArchive));
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* fresh = zip_source_buffer_create(nullptr, 0, 0, &error);
        // Read before the check because zip_error_fini releases the text.
        const std::wstring why = plat::text::FromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (fresh == nullptr)
            fail(why);
        // The old source is released only once its replacement exists, so m_memoryFile stays valid
        // for the destructor if the creation fails.
        zip_source_free(m_memoryFile);
        m_memoryFile = fresh;
    }

    {
        char lengthText[24];
        std::snprintf(lengthText, sizeof lengthText, "%u", static_cast<unsigned>(bytes.size()));
        env::CContextScope scope(L"Writing the archive to a block of memory",
                                 env::FormatNamedValue(L"length", plat::text::FromUtf8(lengthText)), kZipperSource,
                                 kLineWrite);
        // Flags 0 open the bytes just written with their entries; the fresh source holds no
        // archive yet and needs ZIP_CREATE.
        Open(written ? 0 : ZIP_CREATE | ZIP_TRUNCATE);
    }
    // Only the caller's copy is changed. The memory file keeps the standard signatures, which the
    // library needs to read its entries again on the next write.
    if (m_useSignature)
        qvx::zipformat::ReplaceLocalSignatures(bytes.data(), bytes.size(), qvx::zipformat::kLocalSignature,
                                               qvx::zipformat::kVariantLocalSignature);
    out = std::move(bytes);
}
