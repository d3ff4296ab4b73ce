#pragma once
// The openers of the command builder and the source configuration dialog: each
// makes the working copy, shows the dialog modally and hands the result to the
// main frame's operation. The ribbon, tree menu and pane commands call these.

class CDataSourceVL;
class CDataTargetVL;
class CMainFrameCore;
class CUDPGauge;
class CUDPSourceSensorItem;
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

// New sources and targets from the ribbon and the tree: each wizard or dialog edits
// plain settings, and the main frame's operation makes the object (or nothing after
// Cancel). The new entry, or null.
CDataSourceVL* OpenNewUdpSource(CMainFrameCore& frame, QWidget* parent = nullptr);
CDataSourceVL* OpenNewComSource(CMainFrameCore& frame, QWidget* parent = nullptr);
CDataSourceVL* OpenNewCsvSource(CMainFrameCore& frame, QWidget* parent = nullptr);
CDataTargetVL* OpenNewUdpTarget(CMainFrameCore& frame, QWidget* parent = nullptr);
// A new template of the entry's source from the sensor dialog, or an existing one edited.
bool OpenSensorDialog(CMainFrameCore& frame, CDataSourceVL* entry, CUDPSourceSensorItem* sensor,
                      QWidget* parent = nullptr);
// The properties of a data-log window, only while the system is not live. Its log
// file is closed while the dialog is open; after OK the window takes the dialog's
// results and subscribes again, after Cancel the file is opened again as it was.
// True when the results were taken.
bool OpenDataLogProperties(CMainFrameCore& frame, CUDPGauge* window, QWidget* parent = nullptr);
