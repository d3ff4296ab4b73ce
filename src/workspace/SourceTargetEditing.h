#pragma once
// The openers of the command builder and the source configuration dialog: each
// makes the working copy, shows the dialog modally and hands the result to the
// main frame's operation. The ribbon, tree menu and pane commands call these.

class CDataSourceVL;
class CDataTargetVL;
class CMainFrameCore;
class CUDPTargetCommand;
class QWidget;

// The view's add-command operation on the entry's target: the new command, or null
// when cancelled or without a target.
CUDPTargetCommand* OpenNewCommandBuilder(CMainFrameCore& frame, CDataTargetVL* entry, QWidget* parent = nullptr);
// The view's edit-command operation: true when the command took the builder's result.
bool OpenEditCommandBuilder(CMainFrameCore& frame, CDataTargetVL* entry, CUDPTargetCommand* command,
                            QWidget* parent = nullptr);
// The source pane's edit command on a UDP source: true when the settings were taken.
bool OpenConfigureSource(CMainFrameCore& frame, CDataSourceVL* entry, QWidget* parent = nullptr);
