/*
 * These tests cover two groups of text helpers: HTML page building with colours and escaping, and
 * the spelling of numbers and Morse code, with a prime lookup beside them. The calls depend only
 * on their arguments, so most cases are tables of input and exact output. Several rows fix edge
 * behaviour, such as trailing blanks and unchanged input, that callers would see.
 */
#include <qvx/HtmlText.h>
#include <qvx/NumberWords.h>

#include <gtest/gtest.h>

TEST(HtmlText, TemplatesColoursAndElements)
{
    // The lowest byte is red and the third is blue, the reverse of HTML order: 0x000080FF has red
    // ff, green 80 and blue 00, giving #ff8000.
    EXPECT_EQ(ColourToHtml(0x00FFFFFF), L"#ffffff");
    EXPECT_EQ(ColourToHtml(0x00000000), L"#000000");
    EXPECT_EQ(ColourToHtml(0x000000FF), L"#ff0000");
    EXPECT_EQ(ColourToHtml(0x000080FF), L"#ff8000");

    // The colours are passed as text, link and background. Both link placeholders receive the link
    // colour.
    const CHtmlPageTemplate page(
        L"<html><head><title></title></head><style>a{color:*link_colour} a:hover{color:*hover_link_colour}</style>"
        L"<body bgcolor=*background_colour text=*text_colour></body></html>",
        0x000000, 0x0000FF, 0xFFFFFF);
    // No body and no title: only the colours change. "<body ...>" with
    // attributes is no opening tag "<body>", so a body cannot go in.
    EXPECT_EQ(page.Build(L"", L""),
              L"<html><head><title></title></head><style>a{color:#ff0000} a:hover{color:#ff0000}</style>"
              L"<body bgcolor=#ffffff text=#000000></body></html>");
    EXPECT_EQ(page.Build(L"", L"Lights").find(L"<title>Lights</title>") != std::wstring::npos, true);

    struct Row { std::wstring html, content, out; };
    // Content that already has its own body tags replaces the old element, tags included, so they
    // are not doubled. Without an opening tag followed by a closing one, the page comes back
    // unchanged.
    const Row rows[] = {
        {L"<BODY></BODY>", L"x", L"<BODY></BODY>"},                   // case-sensitive search
        {L"a<body>old</body>b", L"new", L"a<body>new</body>b"},
        {L"a<body>old</body>b", L"<BODY>own</BODY>", L"a<BODY>own</BODY>b"}, // already wrapped
        {L"</body><body>", L"x", L"</body><body>"},                    // closing tag first
        {L"<body>", L"x", L"<body>"},                                  // no closing tag
    };
    for (const auto& r : rows)
        EXPECT_EQ(ReplaceHtmlElement(r.html, L"body", r.content), r.out) << r.html;
    EXPECT_EQ(EscapeHtml(L"<b>Rock & \"Reef\"</b>"), L"&lt;b&gt;Rock &amp; &quot;Reef&quot;&lt;/b&gt;");
}

TEST(NumberWords, WordsMorseAndPrimes)
{
    struct Row { double v; bool cap; std::wstring text; };
    // Fractions are cut off, so 12.9 is twelve. Words end at 999 in either direction; 1000 and
    // -1000 come back as digits. Twenty keeps the blank that would precede its ones.
    const Row rows[] = {{0, false, L"zero"},   {7, false, L"seven"},   {7, true, L"Seven"},
                        {13, false, L"thirteen"}, {45, false, L"forty five"}, {20, false, L"twenty "},
                        {100, false, L"one hundred and zero"}, {110, false, L"one hundred and ten"},
                        {999, false, L"nine hundred and ninety nine"}, {1000, false, L"1000"},
                        {12.9, false, L"twelve"}, {-3, false, L"minus three"}, {-42, false, L"minus forty two"},
                        {-1000, false, L"-1000"}};
    for (const auto& r : rows)
        EXPECT_EQ(NumberToWords(r.v, r.cap), r.text) << r.v;

    EXPECT_EQ(TextToMorse(L"sos"), L".../---/...");
    // The blank has no code, so it leaves nothing between its two slashes.
    EXPECT_EQ(TextToMorse(L"a b"), L".-//-...");
    EXPECT_FALSE(HasMorseCode(L"a b"));
    EXPECT_TRUE(HasMorseCode(L"Q9.?"));
    EXPECT_TRUE(HasMorseCode(L""));
    // The single-character lookup does not fold case, although TextToMorse accepts small letters.
    EXPECT_EQ(MorseCodeOf(L'a'), L"");

    struct PrimeRow { uint32_t n, next; };
    // The result is a table entry and not necessarily the nearest prime: 151 gives 163, passing
    // over 157. From 199999 upwards the number itself comes back, even 500000, which is not prime.
    const PrimeRow primes[] = {{0, 7}, {4, 7}, {151, 163}, {156, 163}, {199998, 199999}, {199999, 199999},
                               {500000, 500000}};
    for (const auto& r : primes)
        EXPECT_EQ(NextPrime(r.n), r.next) << r.n;
    // Always a prime above n, at most a few table entries past the smallest.
    for (uint32_t n = 5; n < 199990; n += 997) {
        const uint32_t p = NextPrime(n);
        EXPECT_GT(p, n);
        // Trial division up to the square root is enough, because a composite number has a divisor
        // no larger than that.
        for (uint32_t d = 2; d * d <= p; ++d)
            ASSERT_NE(p % d, 0u) << p;
    }
}
