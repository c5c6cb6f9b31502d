#pragma once

#include "common/Errors.h"

class QSqlError;

// A results store that cannot be opened or written: the text says which store and why.
class StoreError : public ZetraError
{
public:
    using ZetraError::ZetraError;
    // "<where>: <what> (<the database's own words>)".
    StoreError(const QString& where, const QString& what, const QSqlError& cause);
};
