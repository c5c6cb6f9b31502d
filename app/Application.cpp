/*
 * Puts a last catch around Qt's event dispatch, so an exception thrown by a handler ends that one
 * event and not the event loop. The text is logged before it is shown, so a record exists even
 * while no prompts are set.
 */
#include "app/Application.h"

#include "common/Errors.h"
#include "common/Logging.h"
#include "common/Prompts.h"

#include <QLibraryInfo>
#include <QTranslator>

const QString ZetraApplication::kTitle = QStringLiteral("ЗЕТРА - Контроль нагрузки");

ZetraApplication::ZetraApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setIdentity();
}

bool ZetraApplication::installRussianQtTexts()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* qtbase = new QTranslator(this);
    if (!qtbase->load(QStringLiteral("qtbase_ru"), folder)) {
        qCWarning(lcApp) << "no Russian Qt texts in" << folder << "(package qt6-translations-l10n)";
        // The application is its parent, so without this the unused translator would stay
        // allocated until exit.
        delete qtbase;
        return false;
    }
    installTranslator(qtbase);
    return true;
}

void ZetraApplication::setIdentity()
{
    setApplicationName(QStringLiteral("zetra"));
    // The desktop matches the windows to the installed entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("zetra"));
    setApplicationVersion(QStringLiteral(ZETRA_VERSION));
}

bool ZetraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "error escaped an event handler:" << errorText(e);
        if (m_prompts)
            m_prompts->error(errorText(e));
    } catch (...) {
        qCWarning(lcApp) << "unknown error escaped an event handler";
        if (m_prompts)
            m_prompts->error(QStringLiteral("Неизвестная ошибка."));
    }
    // Reached only after a catch: the event is reported as not handled, whatever the receiver had
    // done before it threw.
    return false;
}
