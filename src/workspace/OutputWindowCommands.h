#pragma once
// The "Command Windows" ribbon category and the "Output Window Properties" menu.

class CMainFrame;

void RegisterOutputWindowCommands(CMainFrame& frame);
