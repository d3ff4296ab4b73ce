#pragma once
// The "Chart Options" ribbon category and the "Dynamic Chart Props" menu.

class CMainFrame;

void RegisterChartCommands(CMainFrame& frame);
