#pragma once

#include <QLoggingCategory>

// Silent by default; switch on with e.g. QT_LOGGING_RULES="zetra.*.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcStation)
