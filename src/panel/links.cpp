/*
 * Fixes the three addresses the panel opens to values the build supplies.
 */
#include "panel/links.h"

#include "panel/build_addresses.h"

const char* const SITE_ADDRESS = BUILD_SITE_ADDRESS;
const char* const PARTNER_ADDRESS = BUILD_PARTNER_ADDRESS;
const char* const MAILER_ADDRESS = BUILD_MAILER_ADDRESS;
