#include "app/Application.h"

#include "common/Errors.h"
#include "common/Logging.h"
#include "common/Prompts.h"

const QString ZetraApplication::kTitle = QStringLiteral("ЗЕТРА - Контроль нагрузки");

ZetraApplication::ZetraApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setIdentity();
}

void ZetraApplication::setIdentity()
{
    setApplicationName(QStringLiteral("zetra"));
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
    return false;
}
