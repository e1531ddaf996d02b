// The common root of every text formatter of the system (positions and
// grids, bearings, distances, date-times, angles). A formatter sees the text
// of a value as a sequence of words: value parts (numbers, letters, names)
// and literal texts between them. Each family of formatters declares a
// contiguous range of part-type codes whose last code marks a literal word;
// codes of different families overlap, so a code only means something
// together with its family.
//
// The framework gives the families one vocabulary:
//  - CA, the layout: the ordered words of a format, as a family's Layout
//    operation appends them (a reader of texts walks it in order, taking
//    value parts from the text and requiring each literal);
//  - CPartsOfValue, the integer value of every part of one value, with
//    NotSet (0x80000000) for a part the format did not produce.
//
// A family adds its own virtual operations (name, layout, value to parts,
// parts to value, text) after the three of the object root. Formatters are
// immutable after construction and may be shared between threads unless
// their family says otherwise.
#pragma once

#include <plat/Archive.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mfcx {

class CMultiWordFormatter : public plat::mfc::CObject {
public:
    // A part that a value-to-parts operation did not fill.
    static constexpr int32_t NotSet = INT32_MIN;

    // The layout of a format: its words in text order.
    class CA {
    public:
        // One word: a value part of the family, or the family's literal code
        // with its text. Long asks for the long form of a part (two digits,
        // a full name); Numeric for a number where a name could stand.
        struct C {
            int32_t PartType = 0;
            std::wstring Text;
            bool Long = false;
            bool Numeric = false;
        };

        void AddPart(int32_t type, bool isLong, bool numeric) { m_entries.push_back(C{type, {}, isLong, numeric}); }
        void AddText(int32_t literalType, const std::wstring& text) { m_entries.push_back(C{literalType, text, false, false}); }

        size_t GetSize() const { return m_entries.size(); }
        size_t size() const { return m_entries.size(); }
        bool IsEmpty() const { return m_entries.empty(); }
        void RemoveAll() { m_entries.clear(); }
        const C& operator[](size_t i) const { return m_entries[i]; }
        const C& GetAt(size_t i) const { return m_entries.at(i); }
        std::vector<C>::const_iterator begin() const { return m_entries.begin(); }
        std::vector<C>::const_iterator end() const { return m_entries.end(); }

    private:
        std::vector<C> m_entries;
    };

    // The values of the parts First..Last of one value of a family.
    // Reading or writing a code outside the range is a programming error
    // caught by at(); the record is never kept between calls.
    template <class TPartType, int32_t First, int32_t Last>
    class CPartsOfValue {
        static_assert(First <= Last, "a family's part range runs upwards");

    public:
        static constexpr int32_t FirstPart = First;
        static constexpr int32_t LastPart = Last;
        static constexpr size_t Count = static_cast<size_t>(Last - First + 1);

        CPartsOfValue() { m_values.assign(Count, NotSet); }
        virtual ~CPartsOfValue() = default;
        CPartsOfValue(const CPartsOfValue&) = default;
        CPartsOfValue& operator=(const CPartsOfValue&) = default;

        int32_t Get(TPartType type) const { return m_values.at(Index(type)); }
        void Set(TPartType type, int32_t value) { m_values.at(Index(type)) = value; }
        bool IsSet(TPartType type) const { return Get(type) != NotSet; }
        int32_t& operator[](TPartType type) { return m_values.at(Index(type)); }
        int32_t operator[](TPartType type) const { return Get(type); }

    private:
        static size_t Index(TPartType type)
        {
            // A code below the range wraps to a huge index, which at() refuses.
            return static_cast<size_t>(static_cast<int64_t>(type) - First);
        }
        std::vector<int32_t> m_values;
    };

    CMultiWordFormatter() = default;
    CMultiWordFormatter(const CMultiWordFormatter&) = delete;
    CMultiWordFormatter& operator=(const CMultiWordFormatter&) = delete;
    ~CMultiWordFormatter() override = default;

    // Formatters keep their settings only through their owners.
    void Serialize(plat::mfc::CArchive&) override {}
};

} // namespace mfcx
