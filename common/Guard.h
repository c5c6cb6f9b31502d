#pragma once

#include "common/Errors.h"
#include "common/Logging.h"
#include "common/Prompts.h"

#include <exception>
#include <utility>

// Runs an event handler so that an error it does not catch ends the handler and is shown in the
// standard error box, and the program carries on. Every slot connected to a timer or a control goes
// through this: Qt does not let exceptions cross the event loop.
template <class F> void guarded(Prompts& prompts, F&& handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "handler ended by an error:" << errorText(e);
        prompts.error(errorText(e));
    }
}
