// The markup writer's state machine and the readers' line rule, numbers and names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "markup/markup_reader.h"
#include "markup/markup_writer.h"

namespace {

using namespace markup;

// Hands the caller's steps a writer over a string stream and returns the text. The steps come as a
// callable, so each test can give its chain of output as a lambda.
template <typename Write>
std::string Written(Write write) {
    std::ostringstream out;
    {
        // The inner block ends the writer's life before out is read, so whatever its end still
        // closes is part of the result: a lone open "N" tag comes back as "<N/>\r\n" although no
        // step finishes it.
        CMarkupWriter writer(out);
        write(writer);
    }
    return out.str();
}

TEST(MarkupWriter, WritesOneElementALine) {
    EXPECT_EQ(Written([](CMarkupWriter& w) { w << StartTag("SCORE") << CloseStartTag() << "7" << EndTag(); }),
              "<SCORE>7</SCORE>\r\n");
}

TEST(MarkupWriter, HeaderOnlyFirstAndOnlyOnce) {
    // The second header is of the other kind, so one header of either sort uses up the place.
    EXPECT_EQ(Written([](CMarkupWriter& w) { w << UserDataHeader() << AnimationHeader(); }),
              "<?TZ_xml KIVO USER DATA version=\"0.5\"?>\r\n");
    EXPECT_EQ(Written([](CMarkupWriter& w) { w << AnimationHeader(); }), "<?TZ_xml TZ_AI_AS version=\"0.5\"?>\r\n");
    // After an element, or inside an open start tag, a header writes nothing.
    EXPECT_EQ(Written([](CMarkupWriter& w) {
                  w << StartTag("A") << CloseStartTag() << EndTag() << UserDataHeader();
              }),
              "<A></A>\r\n");
    // The header inside the open tag leaves no trace; the tag itself is closed only as the writer
    // goes, in its short form.
    EXPECT_EQ(Written([](CMarkupWriter& w) { w << StartTag("A") << UserDataHeader(); }), "<A/>");
}

TEST(MarkupWriter, EmptyElementClosesWithSlashAndNoLineEnd) {
    // A is ended while its start tag is still open, which gives "<A/>" without a line end, so B
    // starts on the same line. B had its start tag closed and gets the long form with CR LF.
    EXPECT_EQ(Written([](CMarkupWriter& w) {
                  w << StartTag("A") << EndTag() << StartTag("B") << CloseStartTag() << "1" << EndTag();
              }),
              "<A/><B>1</B>\r\n");
}

TEST(MarkupWriter, EndTagClosesUpToItsNameOrEverything) {
    // Opens A, B and C, ends one by name and writes a bar. The bar marks how far the end tag
    // reached: what stands after it was closed by Finish.
    const auto nested = [](std::string endName) {
        return Written([&](CMarkupWriter& w) {
            w << StartTag("A") << CloseStartTag() << StartTag("B") << CloseStartTag() << StartTag("C")
              << CloseStartTag() << EndTag(endName) << "|";
            w.Finish();
        });
    };
    // An empty name closes just the innermost element, C.
    EXPECT_EQ(nested(""), "<A><B><C></C>\r\n|</B>\r\n</A>\r\n");
    // C lies inside B, so it has to be closed on the way.
    EXPECT_EQ(nested("B"), "<A><B><C></C>\r\n</B>\r\n|</A>\r\n");
    // No open element is called Z, so all three close and Finish finds nothing left to do.
    EXPECT_EQ(nested("Z"), "<A><B><C></C>\r\n</B>\r\n</A>\r\n|");
}

TEST(MarkupWriter, AttributesAndNamesFromText) {
    EXPECT_EQ(Written([](CMarkupWriter& w) {
                  w << StartTag("A") << Attribute("x") << "1" << Attribute("y") << "2" << CloseStartTag() << "v"
                    << EndTag();
              }),
              "<A x=\"1\" y=\"2\">v</A>\r\n");
    // A start tag without a name takes the text that follows as its name.
    EXPECT_EQ(Written([](CMarkupWriter& w) { w << StartTag() << "NAME" << CloseStartTag() << "v" << EndTag(); }),
              "<NAME>v</NAME>\r\n");
    // The attribute ends the name: "N" is taken as the tag's name, and the "1" after the attribute
    // as its value.
    EXPECT_EQ(Written([](CMarkupWriter& w) { w << StartTag() << "N" << Attribute("k") << "1" << EndTag(); }),
              "<N k=\"1\"/>");
    // Finishing with a name still to come closes the tag on its own line.
    EXPECT_EQ(Written([](CMarkupWriter& w) { w << StartTag() << "N"; }), "<N/>\r\n");
    // An attribute outside a start tag is ignored.
    EXPECT_EQ(Written([](CMarkupWriter& w) { w << Attribute("x") << "1"; }), "1");
}

TEST(MarkupWriter, TextIsWrittenVerbatim) {
    // Nothing is escaped, so such text does not survive a round trip: by the line rule tested
    // below, this line would read back as "a", cut at the next "<".
    EXPECT_EQ(Written([](CMarkupWriter& w) { w << StartTag("T") << CloseStartTag() << "a<b>&c\"" << EndTag(); }),
              "<T>a<b>&c\"</T>\r\n");
}

TEST(MarkupWriter, FinishClosesEverythingInnermostFirst) {
    // B still has its start tag open and ends as "<B/>" with no line end; A then closes behind it
    // with one.
    EXPECT_EQ(Written([](CMarkupWriter& w) { w << StartTag("A") << CloseStartTag() << StartTag("B"); }),
              "<A><B/></A>\r\n");
}

TEST(MarkupReader, LineValueIsBetweenFirstCloseAndNextOpen) {
    struct Case {
        std::string_view line;
        std::optional<std::string_view> value;
    };
    // A missing closing tag is no error: the value then runs to the end of the line. "<a>" has an
    // empty value, which differs from no value at all, the answer for a line without a tag.
    const Case cases[] = {
        {"<SCORE>7</SCORE>", "7"},
        {"  <a>  12 </a>", "  12 "},
        {"<a>x>y</a>", "x>y"},
        {"<a>x<y</a>", "x"},
        {"<a>", ""},
        {"<a>tail", "tail"},
        {"no element", std::nullopt},
        {"", std::nullopt},
    };
    // The line is printed with a failure, as the loop alone would not tell which case it was.
    for (const Case& c : cases) EXPECT_EQ(LineValue(c.line), c.value) << c.line;
}

TEST(MarkupReader, LinesSplitAtLineFeedsAndLongLinesAreCut) {
    // Mixes both line ends, a blank line and a last line without a line feed; the carriage return
    // must not show up in a line.
    MarkupLines lines("one\r\ntwo\nthree-is-long\r\n\r\nlast");
    EXPECT_EQ(lines.Next(9), "one");
    EXPECT_EQ(lines.Next(9), "two");
    // "three-is-long" has 13 characters: the first nine are returned and "long" is dropped, so the
    // next call is already at the blank line.
    EXPECT_EQ(lines.Next(9), "three-is-");  // the rest of the line does not become a line
    // A blank line is an empty string, while the end of the text is nullopt; a loop over the lines
    // must test for the latter.
    EXPECT_EQ(lines.Next(9), "");
    EXPECT_EQ(lines.Next(9), "last");
    EXPECT_EQ(lines.Next(9), std::nullopt);
}

TEST(MarkupReader, NumbersFollowTheCLibraryRules) {
    // Reading stops at the first character that does not fit, and no digits give 0. Values out of
    // range stop at the limits of int. The lowest one is spelled as a difference because
    // 2147483648 is no int literal.
    const std::pair<std::string_view, int> ints[] = {
        {"42", 42}, {"  -7x", -7}, {"+3", 3}, {"", 0}, {"x1", 0}, {"--1", 0},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"-2147483648", -2147483647 - 1},
    };
    for (const auto& [text, value] : ints) EXPECT_EQ(ParseInt(text), value) << text;
    // The decimal mark is a point, so "3,5" ends at the comma and gives 3. Too large a number
    // gives 0 and not infinity, and "nan" gives 0 as well.
    const std::pair<std::string_view, float> reals[] = {
        {"1.500", 1.5f}, {" 0.1234567", 0.1234567f}, {"-2.5e1", -25.0f}, {"3,5", 3.0f},
        {"", 0.0f}, {"abc", 0.0f}, {"1e999", 0.0f}, {"nan", 0.0f}, {"+-1", 0.0f},
    };
    for (const auto& [text, value] : reals) EXPECT_EQ(ParseReal(text), value) << text;
}

TEST(MarkupReader, RealsWrittenAtAWidthReadBack) {
    // The arguments are value, decimals and least width: "0.500" has five characters and gets
    // three spaces in front.
    EXPECT_EQ(FormatFixed(0.5, 3, 8), "   0.500");
    EXPECT_EQ(ParseReal(FormatFixed(0.5, 3, 8)), 0.5f);
    // Ten characters are more than the width of 8, and nothing is cut.
    EXPECT_EQ(FormatFixed(-3.14159265, 7, 8), "-3.1415927");
    EXPECT_EQ(FormatFixed(2.0005, 3), "2.001");  // 2.0005 lies above the half in binary
}

TEST(MarkupNames, Utf8BothWaysAndWindows1252Otherwise) {
    EXPECT_EQ(FileTextFromWide(L"Tür €"), "T\xC3\xBCr \xE2\x82\xAC");
    EXPECT_EQ(WideFromFileText("T\xC3\xBCr \xE2\x82\xAC"), L"Tür €");
    // Four bytes make one character, held in a single wchar_t; this relies on wchar_t having 32
    // bits, as on Linux.
    EXPECT_EQ(WideFromFileText("\xF0\x9F\x9A\x97"), std::wstring(1, wchar_t(0x1F697)));
    // Not UTF-8: the bytes of a Windows file, in its code page.
    EXPECT_EQ(WideFromFileText("T\xFCr \x80\x96"), L"Tür €–");
    // An overlong form and a surrogate are not UTF-8 either.
    EXPECT_EQ(WideFromFileText("\xC0\xAF"), L"\u00C0\u00AF");
    // These three bytes would be the surrogate U+D800 if decoded by pattern alone, so each is read
    // as a single Windows-1252 character.
    EXPECT_EQ(WideFromFileText("\xED\xA0\x80"), L"\u00ED\u00A0\u20AC");
}

}  // namespace
