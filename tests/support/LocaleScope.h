#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <utility>

// Number texts follow the user's regional format, so every number table runs under a comma and a
// full-stop decimal separator. US English also groups thousands with a comma, which a parser must
// not take for a decimal separator.
inline QList<std::pair<const char*, QLocale>> separatorLocales()
{
    return {{"comma", QLocale(QLocale::Russian, QLocale::Russia)},
            {"point", QLocale(QLocale::English, QLocale::UnitedStates)}};
}

// Tables write numbers with '.', standing for the decimal separator of the locale in force.
inline QString inLocale(QString text, const QLocale& locale)
{
    return text.replace(u'.', locale.decimalPoint());
}

// Makes a locale the default for the scope, then puts the previous default back.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale m_previous;
};
