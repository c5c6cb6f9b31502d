#pragma once

#include "common/ErrorReporter.h"
#include "common/Prompts.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>
#include <memory>

class IniFile;
class QWidget;

// Keeps a top-level window's place in a section of the settings file of its own, as the main window
// keeps its own in "MainForm" (WindowPlacement: the client area, "Top", "Left", "Height", "Width"). At
// its first show the window comes up where it was left, moved and cut down to lie inside the available
// part of the screen and never below its smallest usable size; with nothing stored, at its designed
// size in the middle of the screen. Where it is left is written when it is hidden, a second after it
// was last moved or resized, and when the program ends. A failed write is said in a box of the
// window's own, after the work that found it.
class PlacementKeeper : public QObject
{
    Q_OBJECT

public:
    // Watches `window`, whose child it becomes; `ini` and `prompts` outlive it.
    PlacementKeeper(QWidget& window, IniFile& ini, const QString& section, Prompts& prompts);
    ~PlacementKeeper() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore();
    void save();

    QWidget& m_window;
    IniFile& m_ini;
    const QString m_section;
    const std::unique_ptr<Prompts> m_prompts;
    ErrorReporter m_errors;
    QTimer m_saveSoon;
    bool m_placed = false;
    // The placement the settings file holds.
    QRect m_written;
};

class QAccessibleInterface;

// The archive and the check window are windows to screen readers and UI automation, named by their
// titles; Qt's own interface for a plain top-level QWidget announces them as a nameless client area
// ("filler"). An accessibility factory: install it with QAccessible::installFactory.
QAccessibleInterface* toolWindowAccessible(const QString& className, QObject* object);
