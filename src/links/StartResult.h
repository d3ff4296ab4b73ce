#pragma once
// Results of starting a worker thread (sources, targets, the simulation sender).

enum { START_SUCCESS = 0, START_NOTHREAD = 1, START_INVALID = 2, START_ISACTIVE = 4 };
