// TODO(lead): placeholder so that the CSV mode links on its own; the UDP mode's own
// DataReceiverUdp.cpp replaces this file whole when both are merged.

#include "links/DataReceiver.h"

int CDataReceiver::RunUdp()
{
    return -1;
}

void CDataReceiver::WakeUdp() {}
