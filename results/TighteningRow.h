#pragma once

#include "results/Tightening.h"

class QSqlQuery;

// The tightening on the query's current row, whose columns start at `first` in the order of
// Schema::kColumns, the trace read only when `withTrace`. A trace that does not expand throws
// StoreError naming the store file and the tightening.
Tightening decodeTighteningRow(const QSqlQuery& q, int first, bool withTrace, const QString& fileName);
