#pragma once

#include "common/Prompts.h"

#include <QString>
#include <functional>

class QAction;
class QMenu;
class QPixmap;
class QWidget;

// The picture menu of a chart frame: a context menu on the chart's view that saves the chart as a
// bitmap file or copies it to the clipboard. Each frame keeps its own names and captions.
struct PictureMenu
{
    QMenu* menu = nullptr;
    QAction* saveToFile = nullptr;
    QAction* saveToClipboard = nullptr;
};

// Builds the menu, owned by `owner`, with the items "miSaveToFile" and "miSaveToClipboard" in this
// order, and pops it up where `view` asks for its context menu. An item runs its handler through
// guarded(): an error is shown in the error box and the program carries on.
PictureMenu addPictureMenu(QWidget* owner, QWidget* view, Prompts& prompts, const QString& menuName,
                           const QString& saveToFileCaption, const QString& saveToClipboardCaption,
                           std::function<void()> saveToFile, std::function<void()> saveToClipboard);

// The dialog that asks for a picture file: bitmap suffix, all files or bitmaps, bitmaps preselected.
FileDialogSpec pictureSaveDialog();

// Asks for a file with `dialog` and saves the picture there as a bitmap, whatever the extension;
// nothing when the operator cancels. Throws InOutError when the file cannot be written.
void savePictureFile(Prompts& prompts, const FileDialogSpec& dialog, const std::function<QPixmap()>& picture);

// Puts the picture on the clipboard as a bitmap.
void copyPictureToClipboard(const QPixmap& picture);
