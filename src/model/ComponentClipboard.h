#pragma once
// Copies of components waiting to be pasted. The lists own their copies until
// a paste moves them into the system model.

#include "model/NodeList.h"

class CSystem;

class CComponentClipboard
{
public:
    CComponentClipboard() = default;
    ~CComponentClipboard();
    CComponentClipboard(const CComponentClipboard&) = delete;
    CComponentClipboard& operator=(const CComponentClipboard&) = delete;

    // Deletes every copy; the owner stays.
    void Clear();
    bool IsEmpty() const;

    CNodeList m_inputWindows;    // CUDPGauge, owned
    CNodeList m_charts;          // CChart, owned
    CNodeList m_outputWindows;   // COutputWindow, owned
    CNodeList m_graphics;        // CGraphic, owned
    CSystem* m_pSystem = nullptr;
};
