#pragma once
// The "Sensor Data Windows" ribbon category and the "Input Window Properties" menu.

class CMainFrame;

void RegisterInputWindowCommands(CMainFrame& frame);
