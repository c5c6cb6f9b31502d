/*
 * Picks the station name from the settings file, falling back to the computer's name, so a
 * rejected setting is reported but still leaves a name to store results under.
 */
#include "app/StationName.h"

#include "common/Identifiers.h"
#include "common/IniFile.h"

#include <QDir>
#include <QSysInfo>

QString configuredStationName(const IniFile& ini, QString* problem)
{
    const QString host = QSysInfo::machineHostName();
    const QString name = ini.readString(QStringLiteral("Results"), QStringLiteral("StationName"), QString());
    if (name.isEmpty())
        return host;
    const QString why = identifierProblem(QStringLiteral("Название поста"), name);
    if (why.isEmpty())
        return name;
    // Written only on rejection, so the caller's string should start empty.
    if (problem)
        *problem = QStringLiteral("Файл настроек \"%1\", раздел Results, ключ StationName: %2. Результаты "
                                  "записываются с именем компьютера \"%3\".")
                       .arg(QDir::toNativeSeparators(ini.fileName()), why, host);
    return host;
}
