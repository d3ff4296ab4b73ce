#pragma once
// Pseudo-terminal pair standing in for a serial device: the code under test opens
// SlavePath() as its port, the test plays the device on the master side. Closing
// the master simulates unplugging the device.

#include <QByteArray>
#include <QString>

class PtyPair
{
public:
    PtyPair() = default;
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // Opens a pair in raw mode (no echo, no line editing). The test keeps a slave
    // descriptor open until CloseSlave(), so the master reads no hang-up while the
    // code under test has the port closed.
    bool Open();
    bool IsOpen() const { return m_master >= 0; }
    int MasterFd() const { return m_master; }
    QString SlavePath() const { return m_slavePath; }

    // Writes every byte to the master (what the device sends). False on failure.
    bool WriteToMaster(const QByteArray& data);
    // Reads what the code under test wrote: waits up to timeoutMs for the first bytes,
    // then takes what is there already; empty when nothing came.
    QByteArray ReadFromMaster(int timeoutMs);
    // Reads until at least count bytes arrived or timeoutMs passed.
    QByteArray ReadFromMaster(qsizetype count, int timeoutMs);

    // The device goes away.
    void CloseMaster();
    void CloseSlave();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
