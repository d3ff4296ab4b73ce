#pragma once
// The "Graphics" ribbon category and the "Graphic Element" menu.

class CMainFrame;

void RegisterGraphicCommands(CMainFrame& frame);
