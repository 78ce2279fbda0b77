// The web addresses the panel opens: the maker's site, an outside party's site and the
// tell-a-friend mailer (its scheme and host). All three are settings of the build.
#pragma once

extern const char* const SITE_ADDRESS;
extern const char* const PARTNER_ADDRESS;
extern const char* const MAILER_ADDRESS;
