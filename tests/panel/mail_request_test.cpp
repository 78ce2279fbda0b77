// The tell-a-friend address: the fields percent-encoded in their places and the cut at
// 511 characters.
#include <gtest/gtest.h>

#include "panel/mail_request.h"

namespace {

constexpr std::string_view MAILER = "https://mail.example";
// MAILER with the path and the first key. The limit less the length of START is the room that the
// tests below have for values.
constexpr std::string_view START = "https://mail.example/emailer/auto_mail.php?to=";

TEST(MailAddress, EmptyFieldsGiveEmptyValues) {
    // The four keys stay even without values, and the recipient comes first; the tests of the cut
    // rely on that order.
    EXPECT_EQ(BuildMailAddress(MAILER, {}), std::string(START) + "&friends_name=&your_name=&your_email=");
}

TEST(MailAddress, EachFieldIsPercentEncodedInItsPlace) {
    struct Case {
        std::wstring_view field;
        std::string encoded;
    };
    const Case cases[] = {
        {L"Ann", "Ann"},
        {L"a&b=c", "a%26b%3Dc"},
        {L"Jo Lee", "Jo%20Lee"},
        {L"#1+2?/%", "%231%2B2%3F%2F%25"},
        {L"-._~", "-._~"},
        {L"Jörg", "J%C3%B6rg"},
        {L"€", "%E2%82%AC"},
        {L"\U0001F697", "%F0%9F%9A%97"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded);
        // The request lists the friend's name before the address, while the result starts with the
        // address. Plain neighbours on both sides would show a separator that slipped through
        // unescaped. Characters outside ASCII are escaped per UTF-8 byte: two for ö, three for €,
        // four for the last one.
        EXPECT_EQ(BuildMailAddress(MAILER, {c.field, L"to", L"me", L"me@x"}),
                  std::string(START) + "to&friends_name=" + c.encoded + "&your_name=me&your_email=me%40x");
        EXPECT_EQ(BuildMailAddress(MAILER, {L"f", L"t", L"y", c.field}),
                  std::string(START) + "t&friends_name=f&your_name=y&your_email=" + c.encoded);
    }
}

TEST(MailAddress, ALongFieldFillsTheAddressToItsLimitAndNoLaterKeyFollows) {
    const std::wstring longAddress(600, L'a');
    const std::string address = BuildMailAddress(MAILER, {L"name", longAddress, L"me", L"me@x"});
    EXPECT_EQ(address.size(), MAIL_ADDRESS_MAX);
    EXPECT_EQ(address, std::string(START) + std::string(MAIL_ADDRESS_MAX - START.size(), 'a'));
}

TEST(MailAddress, TheCutNeverSplitsAnEscapeOrACharacter) {
    // Each "ö" takes six characters; the room left is not a multiple of six.
    const std::wstring umlauts(200, L'ö');
    const std::string address = BuildMailAddress(MAILER, {L"", umlauts, L"", L""});
    const size_t room = MAIL_ADDRESS_MAX - START.size();
    // With a limit of 511 and a START of 46 the room is 465, which holds 77 whole characters, or
    // 462. The address ends at 508, though the three places left would fit a lone %C3.
    EXPECT_EQ(address.size(), START.size() + room / 6 * 6);
    EXPECT_EQ(address.substr(address.size() - 6), "%C3%B6");
    EXPECT_EQ(address.find("&friends_name"), std::string::npos);
}

TEST(MailAddress, AKeyThatNoLongerFitsEndsTheAddressBeforeIt) {
    const size_t room = MAIL_ADDRESS_MAX - START.size();
    const std::wstring exact(room - 3, L'x');  // "&friends_name=" needs 14
    const std::string address = BuildMailAddress(MAILER, {L"name", exact, L"", L""});
    // Three places stay free. They must not be filled with "&fr", nor with the name that would
    // have followed the key.
    EXPECT_EQ(address, std::string(START) + std::string(room - 3, 'x'));
}

}  // namespace
