/*
 * Builds the fourteen expected lines anew on each call, for comparison with what was recorded.
 */
#pragma once
// The progress lines the main frame writes on the start-up splash, in order.

#include <QStringList>

inline QStringList FrameStartupTexts()
{
    // Comparing string lists checks length, order and exact spelling, trailing dots included, so a
    // reworded, added or moved progress line has to be changed here as well.
    return {"Constructing ribbon bar elements...",
            "Configuring auto-synchronization interface...",
            "Loading ribbon bar and controls...",
            "Filling context controls with application data...",
            "Inserting visualization templates...",
            "Building gauges...",
            "Creating chart templates...",
            "Constructing status bar panes...",
            "Constructing control elements drag and drop pane...",
            "Constructing UDP Data Sources pane...",
            "Constructing UDP Command Targets pane...",
            "Constructing System Navigation tree pane...",
            "Setting default application look and feel...",
            "Configuring outbound UDP data port to sync with Brenvix..."};
}
