#include "results/StoreError.h"

#include <QSqlError>

StoreError::StoreError(const QString& where, const QString& what, const QSqlError& cause)
    : ZetraError(QStringLiteral("%1: %2 (%3)").arg(where, what, cause.text().trimmed()))
{}
