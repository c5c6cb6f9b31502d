#pragma once

#include "results/Tightening.h"

class QSqlQuery;

// The columns of a stored tightening in the order the decoder reads them, without the trace; a query
// that wants the trace selects "trace" right after them.
extern const char* const kTighteningColumns;

// The tightening on the query's current row, whose columns start at `first` in the order of
// kTighteningColumns, followed by the trace when `withTrace`. A trace that does not expand throws
// StoreError naming the store file and the tightening.
Tightening decodeTighteningRow(const QSqlQuery& q, int first, bool withTrace, const QString& fileName);
