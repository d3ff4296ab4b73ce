#pragma once
// A UDP socket on an ephemeral loopback port standing in for a device or the
// companion program: it receives what a target or the companion link sends.

#include "LinkTesting.h"
#include "platform/UdpSocket.h"

#include <QByteArray>

class LoopbackDevice
{
public:
    // ms; only ever waited in full when something is broken
    static constexpr int kPatience = 10000;

    bool Open() { return m_socket.Open() && m_socket.Bind(0, linktest::Loopback) && Port() != 0; }
    quint16 Port() const { return m_socket.LocalPort(); }

    // The next datagram, or a null array when none came within timeoutMs.
    QByteArray Receive(int timeoutMs = kPatience)
    {
        static char buffer[65536];
        vx::UdpSocket::Datagram d;
        if (m_socket.Receive(buffer, sizeof buffer, d, timeoutMs) != vx::UdpSocket::RecvStatus::Datagram)
            return QByteArray();
        return QByteArray(buffer, int(d.size));
    }
    // A datagram already waiting, without waiting for one.
    QByteArray Poll() { return Receive(0); }
    // Reads everything waiting; returns how many datagrams that was.
    int Drain()
    {
        int n = 0;
        while (!Poll().isNull())
            ++n;
        return n;
    }

private:
    vx::UdpSocket m_socket;
};
