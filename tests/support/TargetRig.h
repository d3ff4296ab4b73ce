#pragma once
// A UDP target aimed at a loopback device, with a sender that is never launched:
// tests run its passes themselves, one at a time, and read what the device got.

#include "LoopbackDevice.h"
#include "links/DataSender.h"
#include "links/UDPTarget.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"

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

    // A custom command of just a prefix, no separators, ended by the end character.
    CUDPTargetCommand* PrefixCommand(const QString& prefix, int endChar)
    {
        CUDPTargetCommand* c = target.AddCommand(0, QStringLiteral("s"), QString());
        c->m_nCommandType = COMMAND_CUSTOM;
        c->m_bUsePrefix = true;
        c->m_strPrefix = prefix;
        c->m_bCommaSeparated = false;
        c->m_nEndChar = endChar;
        target.BuildCommandText(*c);
        return c;
    }
};
