#pragma once

#include <QString>

// Serial numbers, station and operator names: texts that certificates, file names and the archive show as
// they stand, so none of them may hide or reorder what is shown (a right-to-left override turns
// "gpj.exe" into "exe.jpg") or be so long that it pushes a window off the screen.
inline constexpr int kIdentifierMaxLength = 64;

// Why `text` cannot be the identifier called `what` ("Заводской номер"): a control, format or line
// character, or more than `maxLength` characters. Empty when it can.
QString identifierProblem(const QString& what, const QString& text, int maxLength = kIdentifierMaxLength);

// `text` as it may be shown, for identifiers that reached the program before they were checked (a stored
// row, a settings file): every control, format or line character becomes U+FFFD, so nothing is hidden
// or reordered.
QString visibleIdentifier(const QString& text);
