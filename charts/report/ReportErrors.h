#pragma once

#include "common/Errors.h"

namespace zetra::report {

// A report that cannot be prepared: a template that is not well-formed or describes something the
// engine cannot lay out, a band that names an unknown dataset, a variable nobody answers. The message
// says where (line and column of the template for reading errors) and what.
class ReportError : public ZetraError
{
public:
    using ZetraError::ZetraError;
};

} // namespace zetra::report
