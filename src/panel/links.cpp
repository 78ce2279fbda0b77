/*
 * Gives the declared address constants their text from build-time macros.
 */
#include "panel/links.h"

const char* const SITE_ADDRESS = ZEPHRA_SITE_ADDRESS;
const char* const PARTNER_ADDRESS = ZEPHRA_PARTNER_ADDRESS;
const char* const MAILER_ADDRESS = ZEPHRA_MAILER_ADDRESS;
