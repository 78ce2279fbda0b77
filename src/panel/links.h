// The web addresses the panel opens: the maker's site, an outside party's site and the
// tell-a-friend mailer (its scheme and host). All three are settings of the build.
#pragma once

inline constexpr const char* SITE_ADDRESS = ZEPHRA_SITE_ADDRESS;
inline constexpr const char* PARTNER_ADDRESS = ZEPHRA_PARTNER_ADDRESS;
inline constexpr const char* MAILER_ADDRESS = ZEPHRA_MAILER_ADDRESS;
