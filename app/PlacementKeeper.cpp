#include "app/PlacementKeeper.h"

#include "app/WindowPlacement.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <limits>

PlacementKeeper::PlacementKeeper(QWidget& window, IniFile& ini, const QString& section, Prompts& prompts)
    : QObject(&window), m_window(window), m_ini(ini), m_section(section),
      m_prompts(prompts.forWindow(&window)), m_errors(*m_prompts)
{
    m_saveSoon.setSingleShot(true);
    m_saveSoon.setInterval(1000);
    connect(&m_saveSoon, &QTimer::timeout, this, &PlacementKeeper::save);
    // The program can end with the window open: its last place is written while the settings are there.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_window.isVisible())
            save();
    });
    m_window.installEventFilter(this);
}

PlacementKeeper::~PlacementKeeper() = default;

bool PlacementKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::Show:
            // Before the window system shows it: it comes up in its place, with no jump.
            if (!m_placed)
                restore();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_placed && m_window.isVisible())
                m_saveSoon.start();
            break;
        case QEvent::Hide:
            if (m_placed)
                save();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PlacementKeeper::restore()
{
    m_placed = true;
    const QSize designed = m_window.size();
    // The frame is kept on the screen as far as it is known yet.
    const QMargins frame = m_window.windowHandle() ? m_window.windowHandle()->frameMargins() : QMargins();
    const auto availableOn = [&](const QScreen* screen) {
        return screen->availableGeometry().marginsRemoved(frame);
    };
    // Nothing stored: the designed size in the middle of the screen.
    const QRect own = availableOn(m_window.screen());
    const QSize size = designed.boundedTo(own.size());
    const StoredPlacement centred{own.y() + (own.height() - size.height()) / 2,
                                  own.x() + (own.width() - size.width()) / 2, size.height(), size.width()};
    const StoredPlacement stored = readPlacement(m_ini, m_section, centred);
    // What the file holds, to spare writing it again; a placement no rectangle can hold (its far edge
    // past the integers) is written anew once the window is placed.
    const auto fits = [](qint32 origin, qint32 extent) {
        return qint64(origin) + qint64(extent) - 1 <= std::numeric_limits<int>::max();
    };
    m_written = fits(stored.left, stored.width) && fits(stored.top, stored.height)
                    ? QRect(stored.left, stored.top, stored.width, stored.height)
                    : QRect();
    const QScreen* target = QGuiApplication::screenAt(QPoint(stored.left, stored.top));
    const QRect available = target ? availableOn(target) : own;
    const QSize minimum =
        m_window.minimumSizeHint().expandedTo(m_window.minimumSize()).boundedTo(available.size());
    m_window.setGeometry(fitOnScreen(stored, available, designed, minimum));
}

void PlacementKeeper::save()
{
    m_saveSoon.stop();
    // Opening, showing or hiding it again is no reason to write the settings file.
    const QRect placed = m_window.geometry();
    if (placed == m_written)
        return;
    m_errors.run([&] {
        writePlacement(m_ini, m_section, placed);
        m_written = placed;
    });
}

QAccessibleInterface* toolWindowAccessible(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if ((className != QLatin1String("HistoryWindow") && className != QLatin1String("WrenchCheckWindow")) ||
        !widget || !widget->isWindow())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}
