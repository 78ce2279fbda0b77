/*
 * Builds the request address piece by piece into an Address, which refuses to grow past
 * MAIL_ADDRESS_MAX. BuildMailAddress chains the fixed parts and the fields with &&, so the first
 * refusal ends the chain and Take returns what fitted.
 */
#include "panel/mail_request.h"

#include "markup/markup_reader.h"

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Appends what fits whole; false once something did not.
class Address {
public:
    // A refusal is final. At 509 characters "%20" would make 512 and is refused whole, and a later
    // single letter is refused too, though it would fit.
    bool Append(std::string_view piece) {
        if (m_bFull || m_text.size() + piece.size() > MAIL_ADDRESS_MAX) {
            m_bFull = true;
            return false;
        }
        m_text += piece;
        return true;
    }
    bool AppendField(std::wstring_view field) {
        // One escaped character is one piece, so é goes in as "%C3%A9" or not at all.
        for (wchar_t character : field)
            if (!Append(PercentEncode(character))) return false;
        return true;
    }
    std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
    bool m_bFull = false;
};

}  // namespace

std::string PercentEncode(wchar_t character) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char byte : markup::FileTextFromWide(std::wstring_view(&character, 1))) {
        if (IsUnreserved(byte)) {
            encoded.push_back(char(byte));
        } else {
            encoded.push_back('%');
            // High half first: byte 0xC3 gives C, then 3.
            encoded.push_back(HEX[byte >> 4]);
            encoded.push_back(HEX[byte & 0xF]);
        }
    }
    return encoded;
}

std::string BuildMailAddress(std::string_view mailer, const MailFields& fields) {
    Address address;
    // Each step adds nothing once one has not fitted.
    address.Append(mailer) && address.Append("/emailer/auto_mail.php?to=") &&
        address.AppendField(fields.friendsAddress) && address.Append("&friends_name=") &&
        address.AppendField(fields.friendsName) && address.Append("&your_name=") &&
        address.AppendField(fields.yourName) && address.Append("&your_email=") &&
        address.AppendField(fields.yourAddress);
    return address.Take();
}
