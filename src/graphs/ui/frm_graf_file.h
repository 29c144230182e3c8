// The live trend window's File menu: "Save Image", "Save Graph", "Load
// Graph", "Graph Compare", and the graph data file to and from the window
// (its variables, curve colours and curve sets).
#pragma once

#include "graphs/graph_data_file.h"
#include "graphs/ui/graph_file_dialog.h"

#include <QString>
#include <cstdint>

class FrmGraf;

// What a save writes: the window's variables and curve set 0.
GraphFileData graphFileDataOf(FrmGraf &w);
// Puts a loaded file into curve set nSet (0 live, 1 compare) and, for the
// live set, into the window's variables. The data is used up: its samples'
// memory goes back as they go into the chart.
void applyGraphFileData(FrmGraf &w, GraphFileData &&d, int16_t nSet, int32_t TestType);

// The save dialog with the default name and filter; an existing file is
// replaced only after VerificaNuovoFile. Returns whether a file was written.
bool SalvaGrafico(FrmGraf &w, int32_t TestType);
// The open dialog, then a load that checks the whole file before anything
// changes. True when a loader ran; the file's path then goes to fileName
// when one is given.
bool CaricaGrafico(FrmGraf &w, int16_t nSet, int32_t TestType, QString *fileName = nullptr);
// "Save Image": the plot's drawing as a bitmap file.
void SalvaImmagine(FrmGraf &w);
// "Graph Compare": prepares curve set 1 and loads a file into it.
void GraphCompare(FrmGraf &w);
// Connects the File menu's items to the operations above.
void InstallGraphFileMenu(FrmGraf &w);
