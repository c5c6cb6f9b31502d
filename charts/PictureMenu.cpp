/*
 * Gives a chart's view a popup menu for exporting its picture, and supplies the file and clipboard
 * steps such an export needs. The menu only calls the handlers it is given, each through
 * guarded(); a handler can in turn use savePictureFile or copyPictureToClipboard. The Prompts
 * object is captured by reference, so it must live as long as the menu's connections.
 */
#include "charts/PictureMenu.h"

#include "charts/ChartFiles.h"
#include "common/Guard.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

PictureMenu addPictureMenu(QWidget* owner, QWidget* view, Prompts& prompts, const QString& menuName,
                           const QString& saveToFileCaption, const QString& saveToClipboardCaption,
                           std::function<void()> saveToFile, std::function<void()> saveToClipboard)
{
    PictureMenu m;
    m.menu = new QMenu(owner);
    m.menu->setObjectName(menuName);
    m.saveToFile = m.menu->addAction(saveToFileCaption);
    m.saveToFile->setObjectName(QStringLiteral("miSaveToFile"));
    m.saveToClipboard = m.menu->addAction(saveToClipboardCaption);
    m.saveToClipboard->setObjectName(QStringLiteral("miSaveToClipboard"));
    // With owner as the context object, Qt drops the connection when owner is destroyed, so the
    // handler cannot run after it.
    QObject::connect(m.saveToFile, &QAction::triggered, owner,
                     [&prompts, handler = std::move(saveToFile)] { guarded(prompts, handler); });
    QObject::connect(m.saveToClipboard, &QAction::triggered, owner,
                     [&prompts, handler = std::move(saveToClipboard)] { guarded(prompts, handler); });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the view's coordinates, while popup() wants screen coordinates.
    QObject::connect(view, &QWidget::customContextMenuRequested, m.menu,
                     [menu = m.menu, view](const QPoint& pos) { menu->popup(view->mapToGlobal(pos)); });
    return m;
}

FileDialogSpec pictureSaveDialog()
{
    FileDialogSpec dialog;
    dialog.defaultSuffix = QStringLiteral("bmp");
    dialog.filters = qtFileFilters(QStringLiteral("All files (*.*)|*.*|Bitmaps (*.bmp)|*.bmp"), 1);
    return dialog;
}

void savePictureFile(Prompts& prompts, const FileDialogSpec& dialog, const std::function<QPixmap()>& picture)
{
    const QString fileName = prompts.askSaveFileName(dialog);
    if (fileName.isEmpty())
        return;
    // The picture is produced only once a file name is known, so a cancelled dialog costs no
    // rendering.
    saveBitmapFile(picture().toImage(), fileName);
}

void copyPictureToClipboard(const QPixmap& picture)
{
    QGuiApplication::clipboard()->setPixmap(picture);
}
