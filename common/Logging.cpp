/*
 * Debug and info messages stay off until logging rules enable them.
 */
#include "common/Logging.h"

Q_LOGGING_CATEGORY(lcLink, "zetra.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "zetra.app", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStation, "zetra.station", QtWarningMsg)
