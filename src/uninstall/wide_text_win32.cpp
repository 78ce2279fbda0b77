/*
 * Converts between UTF-8 and UTF-16 by calling the Windows function twice, first for the length
 * and then to fill a string of that size, and turns system error codes into UTF-8 text.
 */
#include "uninstall/wide_text.h"

#include <windows.h>

std::wstring WideFromUtf8(const std::string& text)
{
    // The Windows function treats a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return {};
    const int nLength = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(nLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), nLength);
    return wide;
}

std::string Utf8FromWide(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int nLength =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(nLength), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), nLength, nullptr,
                        nullptr);
    return narrow;
}

std::string SystemErrorText(unsigned long nError)
{
    wchar_t* pszText = nullptr;
    const DWORD nLength =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, nError, 0, reinterpret_cast<wchar_t*>(&pszText), 0, nullptr);
    std::wstring text = nLength > 0 ? std::wstring(pszText, nLength) : L"";
    // The system allocated this buffer, so it is copied first and then freed; after a failure it
    // is still null, which LocalFree accepts.
    LocalFree(pszText);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(nError) : Utf8FromWide(text);
}
