// TODO(lead): stands in for the CSV mode until DataReceiverCsv.cpp is merged; delete
// this file then (its definition would clash with the real one).
#include "links/DataReceiver.h"

int CDataReceiver::RunCsv()
{
    return -1;
}
