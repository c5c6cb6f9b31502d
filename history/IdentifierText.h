#pragma once

#include "common/Identifiers.h"

#include <QString>

// Stored identifiers (station, computer, sensor, tool serial, operator) and the other texts of a stored
// row as the archive shows them. They reached the store before anything checked them, or were edited
// there by hand: hidden and reordering characters are made visible, and a text longer than any
// identifier is cut short, so that a cell, a label or a list item neither lies nor grows with it. Only
// the part shown is ever looked at, however long the stored text.

// At most `length` characters of the text, made visible, with "…" after them when there were more.
QString shownIdentifier(const QString& stored, int length = kIdentifierMaxLength);

// The text for a tooltip: made visible, in lines of kIdentifierMaxLength characters, as many lines as a
// screen holds, and after them how many characters there are in all.
QString identifierTooltip(const QString& stored);
