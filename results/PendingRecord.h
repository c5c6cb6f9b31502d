#pragma once

#include "results/LimitsCorrection.h"
#include "results/Tightening.h"
#include "results/WrenchCheckRecord.h"

#include <variant>

// One write the station handed to the results writer and the store has not taken yet: a tightening, a
// wrench check or a correction of limits. They are written in the order they were handed over.
using PendingRecord = std::variant<Tightening, WrenchCheckRecord, LimitsCorrection>;
