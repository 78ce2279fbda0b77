// The tell-a-friend request: the mailer's address with the four fields in its query.
#pragma once

#include <string>
#include <string_view>

struct MailFields {
    std::wstring_view friendsName, friendsAddress, yourName, yourAddress;
};

// The longest address the request may have.
constexpr size_t MAIL_ADDRESS_MAX = 511;

// "<mailer>/emailer/auto_mail.php?to=<friend's address>&friends_name=...&your_name=...
// &your_email=...", each field percent-encoded as UTF-8 with only the unreserved
// characters (letters, digits, "-", ".", "_", "~") kept. An address that would pass
// MAIL_ADDRESS_MAX characters ends before the first piece that does not fit whole; a
// field is cut only between characters, never inside an escape.
std::string BuildMailAddress(std::string_view mailer, const MailFields& fields);

// The character as UTF-8 with every byte but the unreserved ones escaped as "%XX"; a
// character that is no Unicode scalar value becomes U+FFFD.
std::string PercentEncode(wchar_t character);
