#pragma once
// Copies of components waiting to be pasted. The lists own their copies until
// a paste moves them into the system model. The operating system's clipboard
// is not used.

#include "model/NodeList.h"

#include <QList>
#include <QString>
#include <functional>

class CChart;
class CGraphic;
class COutputWindow;
class CSystem;
class CUDPGauge;
class CbvxlinkView;

// What one paste placed, so that the document can bind and subscribe it.
struct CPastedComponents
{
    QList<CUDPGauge*> inputWindows;
    QList<COutputWindow*> outputWindows;
    QList<CChart*> charts;
    QList<CGraphic*> graphics;

    int Count() const
    {
        return int(inputWindows.size() + outputWindows.size() + charts.size() + graphics.size());
    }
};

class CComponentClipboard
{
public:
    // Pasted copies land this far right of and below their originals: far enough
    // that the copy plainly stands apart from the original it covers.
    static constexpr int kPasteOffset = 40;

    CComponentClipboard() = default;
    ~CComponentClipboard();
    CComponentClipboard(const CComponentClipboard&) = delete;
    CComponentClipboard& operator=(const CComponentClipboard&) = delete;

    // Deletes every copy; the owner stays.
    void Clear();
    bool IsEmpty() const;

    // Appends a deep copy of one component (ComponentType 70, 31, 72 or 25; other
    // types are ignored). A chart copy is bound to the original's view.
    void Copy(qint32 type, CNode* component);
    // Clear, then Copy of every selected input window, output window, chart and
    // graphic of the system model, each in selection order. Returns the count.
    int CopySelection();
    // Moves every copy onto the tab, shifted by kPasteOffset, with fresh ids, each
    // family selected in place of its earlier selection; log gets one line per
    // component. The clipboard is empty afterwards.
    CPastedComponents Paste(qint32 tabId, const std::function<void(const QString&)>& log = {});

    CNodeList m_inputWindows;    // CUDPGauge, owned
    CNodeList m_charts;          // CChart, owned
    CNodeList m_outputWindows;   // COutputWindow, owned
    CNodeList m_graphics;        // CGraphic, owned
    CSystem* m_pSystem = nullptr;
};
