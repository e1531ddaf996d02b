// Settings values. A setting is a named value whose text is a list of items
// separated by commas; items are read or appended one after the other, or a
// whole single-item value is read (and written back) in one call. This class
// keeps the text in memory, so it also parses comma-separated lists; the
// settings stores derive from it and decide only where a value's text lives.
//
// Item encoding: an item holding the separator, a question mark or a double
// quote is enclosed in double quotes, with a double quote inside written as
// ?" and a question mark as ??. Integers and booleans are decimal text,
// doubles "%.18g" (NAN for any NaN). An empty item reads as absent.
#pragma once

#include <cstdint>
#include <string>

namespace qvx {

class CProfileString {
public:
    CProfileString();
    // Items can be read off the given text at once.
    explicit CProfileString(const std::wstring& text);
    // Does not flush: each store flushes in its own destructor.
    virtual ~CProfileString();

    CProfileString(const CProfileString&) = delete;
    CProfileString& operator=(const CProfileString&) = delete;

    // The item separator: the comma.
    virtual wchar_t GetSeparator() const;
    // Stores the text as the whole current value.
    virtual void WriteValue(const std::wstring& text);
    // The whole text of the current value; empty when the store has none.
    virtual std::wstring ReadValue();

    // Stores a value being written, then forgets any cached text (unread
    // items are discarded).
    void Flush();
    // Flushes, then makes the name the current value.
    void SelectEntry(const std::wstring& name);

    // Whole-value operations: select the name and read its first item. With
    // write back, the result (the value read, or the default) is appended as
    // the new value, which reaches the store at the next flush.
    std::wstring GetString(const std::wstring& name, const std::wstring& defaultValue, bool writeBack);
    int GetInt(const std::wstring& name, int defaultValue, bool writeBack);
    bool GetBool(const std::wstring& name, bool defaultValue, bool writeBack);
    double GetDouble(const std::wstring& name, double defaultValue, bool writeBack);
    double GetDoubleSetting(const std::wstring& name, double defaultValue, bool writeBack)
    {
        return GetDouble(name, defaultValue, writeBack);
    }
    uint32_t GetUnsigned(const std::wstring& name, uint32_t defaultValue, bool writeBack);

    // Select the name and append one item (stored at the next flush).
    void SetString(const std::wstring& name, const std::wstring& text);
    void SetInt(const std::wstring& name, int value);
    void SetBool(const std::wstring& name, bool value);
    void SetDouble(const std::wstring& name, double value);

    // Item readers: the next item, or the default when there is none or it
    // does not read as the type.
    std::wstring ReadString(const std::wstring& defaultValue);
    int ReadInt(int defaultValue);
    // An int read with the default -1: 0 is false, 1 true, else the default.
    bool ReadBool(bool defaultValue);
    double ReadDouble(double defaultValue);
    // The next item as an unsigned decimal number of up to 64 bits; 0 and
    // false when there is none or it is not wholly such a number.
    bool ReadUnsigned(uint64_t& value);

    // Item writers.
    void AppendString(const std::wstring& text);
    void AppendInt(int value);
    void AppendBool(bool value);
    void AppendDouble(double value);
    void AppendUnsigned(uint32_t value);
    void AppendUnsigned64(uint64_t value);

    // Stream forms. Extraction gives 0, false or empty text for a missing or
    // malformed item; a bool is true only for the item 1. An unsigned item
    // is an optional sign and decimal digits, blanks round it allowed: a
    // magnitude above 4294967295 reads as 4294967295, any other negative
    // number modulo 2^32 (-1 reads as 4294967295). A double item is a
    // decimal number (no hexadecimal form) or inf, infinity or nan in any
    // letter case.
    CProfileString& operator>>(int& value);
    CProfileString& operator>>(bool& value);
    CProfileString& operator>>(uint32_t& value);
    CProfileString& operator>>(double& value);
    CProfileString& operator>>(std::wstring& value);

    CProfileString& operator<<(int value);
    CProfileString& operator<<(bool value);
    CProfileString& operator<<(unsigned char value);
    CProfileString& operator<<(unsigned short value);
    CProfileString& operator<<(uint32_t value);
    CProfileString& operator<<(uint64_t value);
    CProfileString& operator<<(double value);
    CProfileString& operator<<(const std::wstring& value);
    CProfileString& operator<<(const wchar_t* value);

    // Takes the next item off the value. False when there is none: the value
    // is used up, the item is empty, or a quote is never closed.
    bool ParseItemEscaped(std::wstring& item);
    // Appends one item, quoting it when it needs to be.
    void AppendItemEscaped(const std::wstring& item);

    // The text forms of single values, as they are stored.
    static std::wstring FormatDouble(double value);
    static bool ParseInt(const std::wstring& text, int& value);
    static bool ParseUnsigned(const std::wstring& text, uint32_t& value);
    static bool ParseUnsigned64(const std::wstring& text, uint64_t& value);
    // The item form of doubles: blanks round it allowed, inf, infinity and
    // nan in any letter case, else as ParseDecimal.
    static bool ParseDouble(const std::wstring& text, double& value);
    // A decimal number as a whole, blanks round it allowed: an optional
    // sign, digits with an optional decimal point (one digit at least), an
    // optional exponent; no hexadecimal form and no words. Read in the C
    // locale; a value beyond the range of a double gives an infinity.
    static bool ParseDecimal(const std::wstring& text, double& value);

protected:
    // Called by SelectEntry after the flush; stores with value names keep it.
    virtual void SetEntryName(const std::wstring& name);

private:
    enum State { stateIdle = 0, stateWriting = 1, stateReading = 2 };

    int m_state;
    // Reading: the text not yet consumed. Writing: the text composed so far.
    std::wstring m_value;
    int m_itemCount;
    // The bare class's own store, kept apart from the working text so that a
    // flush, which forgets the working text, does not lose what was stored.
    std::wstring m_stored;
};

} // namespace qvx
