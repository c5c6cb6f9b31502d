#pragma once

#include <QString>

class IniFile;

// The station's name that every stored tightening and tool check carries: [Results] StationName of the
// settings file. A name that is missing or empty gives the computer's name; so does one that is no
// identifier (hidden or reordering characters, too long), and `problem` then says why, naming the key.
QString configuredStationName(const IniFile& ini, QString* problem = nullptr);
