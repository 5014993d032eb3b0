/*
 * Checks decodeHTMLCharacterReferences in its default mode and in the narrower htmlEscapes mode,
 * each through a table of input and expected text. Both must read the input once, so an ampersand
 * that was just decoded does not start a new reference.
 */
#include "HTMLCharacterReferences.h"
#include "TestSupport.h"

TEST(HTMLCharacterReferences, DecodesInOnePass) {
    // Zero, a surrogate, a value past U+10FFFF and one too big for 32 bits each give U+FFFD. A
    // number may lack its semicolon but a name may not, so "&amp" followed by a blank stays.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("it&#x27;s%20a&amp;b.png"), QStringLiteral("it's%20a&b.png")},
        {QStringLiteral("&#39;&#X27;&apos;&quot;&lt;&gt;"), QStringLiteral("'''\"<>")},
        {QStringLiteral("caf&eacute; &nbsp;&yuml;&Agrave;"), QString::fromUtf8("café \u00A0ÿÀ")},
        {QStringLiteral("&#128512;&#x1F600"), QStringLiteral("\U0001F600\U0001F600")}, // ";" optional
        // Decoding once: an escaped reference stays a reference.
        {QStringLiteral("a&amp;#39;b"), QStringLiteral("a&#39;b")},
        {QStringLiteral("&unknown; & &amp &#; &#x; &;"), QStringLiteral("&unknown; & &amp &#; &#x; &;")},
        {QStringLiteral("&#0;&#xD800;&#x110000;&#99999999999;"), QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")},
        {QStringLiteral("&AMP;"), QStringLiteral("&AMP;")}, // names are case-sensitive
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(decodeHTMLCharacterReferences(input), expected) << input.toStdString();
}

TEST(HTMLCharacterReferences, HTMLEscapesReadOnlyWhatTheEscapeWrites) {
    // The match is on exact spelling here: &#x27; is decoded, but &#X27; and &#039; stay although
    // they name the same character.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&#39;f&#x27;g"), QStringLiteral("a&b<c>d\"e'f'g")},
        {QStringLiteral("a&amp;#39;b&amp;lt;"), QStringLiteral("a&#39;b&lt;")},
        {QStringLiteral("&nbsp;&#40;&apos;&#X27;&#039;&lt &amp"), QStringLiteral("&nbsp;&#40;&apos;&#X27;&#039;&lt &amp")},
        {QStringLiteral("&&lt;&"), QStringLiteral("&<&")},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(decodeHTMLCharacterReferences(input, CharacterReferences::htmlEscapes), expected) << input.toStdString();
}
