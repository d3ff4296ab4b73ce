#pragma once
// A UDP target aimed at a loopback device, with a sender that is never launched:
// tests run its passes themselves, one at a time, and read what the device got.

#include "LoopbackDevice.h"
#include "links/DataSender.h"
#include "links/UDPTarget.h"
#include "model/System.h"

struct TargetRig
{
    CSystem system;   // first in, last out: the target unbinds its windows before they go
    LoopbackDevice device;
    CUDPTarget target;
    CDataSender sender;

    explicit TargetRig(qint32 targetId)
    {
        target.id = targetId;
        if (device.Open())
            target.CreateSocket(QStringLiteral("127.0.0.1"), device.Port());
        sender.SetTarget(&target);
        sender.SetSystem(&system);
    }
};
