#pragma once

#include "common/Errors.h"

// A results store that cannot be opened or written: the text says which file and why.
class StoreError : public ZetraError
{
public:
    using ZetraError::ZetraError;
};
