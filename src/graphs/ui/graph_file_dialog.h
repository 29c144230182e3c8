// The file dialogs of the graph windows' File menus and the file-dialog
// activity they run in, shared by the live trend window and the two
// position graphs.
#pragma once

#include "common/text_file.h"

#include <QFileDialog>
#include <QString>
#include <functional>

class PlotSurface;
class QAction;
class QLayout;
class QMenu;
class QMenuBar;
class QWidget;

// Stand-in for the file dialog (tests): gets the dialog as it would be
// shown and returns the name (a null text: cancelled). Empty: the dialog.
struct GraphFileHooks {
    std::function<QString(QFileDialog &)> chooseFile;
};
GraphFileHooks &graphFileHooks();

// Filters of the images and the probe values files.
inline constexpr const char *kBmpFilter = "BMP Format (*.bmp) |*.bmp";
inline constexpr const char *kTxtFilter = "Formato TXT (*.txt) |*.txt";

// Shows a save or open dialog for a filter in the "Name (*.x) |*.x|..."
// form, offering name; a name typed without extension gets the one of the
// filter's first pattern. Returns the chosen name, empty when cancelled.
QString ChooseGraphFile(QWidget &parent, const QString &filter, const QString &name, bool save);

// Runs a File menu command inside the file-dialog activity: refused (false)
// while another file dialog runs; an error is reported under name and never
// leaves the menu's handler.
bool RunFileMenuCommand(const QString &name, const std::function<void()> &command);

// File menu items on these dialogs. Save dialogs give a name only when
// VerificaNuovoFile accepts it (an existing file after the user agrees to
// replace it); a cancelled dialog does nothing.
// "Save Image": the plot's drawing as a bitmap; when it could not be
// written the result says which file and why (a cancelled dialog is ok).
TextFileResult SaveImageThroughDialog(QWidget &parent, PlotSurface &plot);
// "Save Values" and "Load Values" with the probe values filter.
void SaveValuesThroughDialog(QWidget &parent, const std::function<void(const QString &)> &save);
void LoadValuesThroughDialog(QWidget &parent, const std::function<void(const QString &)> &load);

// The position graphs' menu bar "MenuBar", put on the window's layout, with
// the menu "File" ("MnuFile") and its items "Save Image", "Save Values" and
// "Load Values".
void MakePositionFileMenu(QWidget &owner, QLayout &layout, QMenuBar *&bar, QMenu *&file, QAction *&saveImage,
                          QAction *&saveValues, QAction *&loadValues);
