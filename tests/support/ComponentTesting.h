#pragma once
// Components of every family made through the factory, and their archive records
// compared with the id, tab and position that a copy changes put back.

#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/ComponentFactory.h"
#include "model/ComponentRecords.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "platform/Archive.h"

#include <QByteArray>

namespace componenttest {

inline COutputTemplate* Entry(CSystem& system, const QString& name)
{
    for (COutputTemplate* entry : system.m_listOutputTemplates.Items<COutputTemplate>())
        if (entry->m_strName == name)
            return entry;
    return nullptr;
}

inline qint32 TabOf(CNode* component, qint32 category)
{
    switch (category) {
    case COMPONENT_CHART: return static_cast<CChart*>(component)->TabId();
    case COMPONENT_INPUT_WINDOW: return static_cast<CUDPGauge*>(component)->m_nTabId;
    case COMPONENT_GRAPHIC: return static_cast<CGraphic*>(component)->m_nTabId;
    default: return static_cast<COutputWindow*>(component)->m_nTabId;
    }
}

// The title that names the element's id in its default form; null for the families without one.
inline QString* IdTitleOf(CNode* component, qint32 category)
{
    switch (category) {
    case COMPONENT_CHART: return &static_cast<CChart*>(component)->m_strTitle;
    case COMPONENT_INPUT_WINDOW: return &static_cast<CUDPGauge*>(component)->m_strTitle;
    default: return nullptr;
    }
}

inline void SetTab(CNode* component, qint32 category, qint32 tab)
{
    switch (category) {
    case COMPONENT_CHART: static_cast<CChart*>(component)->SetTabId(tab); break;
    case COMPONENT_INPUT_WINDOW: static_cast<CUDPGauge*>(component)->m_nTabId = tab; break;
    case COMPONENT_GRAPHIC: static_cast<CGraphic*>(component)->m_nTabId = tab; break;
    default: static_cast<COutputWindow*>(component)->m_nTabId = tab; break;
    }
}

inline RECT RectOf(CNode* component, qint32 category)
{
    switch (category) {
    case COMPONENT_CHART: return static_cast<CChart*>(component)->m_rcChart;
    case COMPONENT_INPUT_WINDOW: return static_cast<CUDPGauge*>(component)->m_rcWindow;
    case COMPONENT_GRAPHIC: return static_cast<CGraphic*>(component)->m_rect;
    default: return static_cast<COutputWindow*>(component)->m_rect;
    }
}

inline void MoveBy(CNode* component, qint32 category, int dx, int dy)
{
    const RECT rc = RectOf(component, category);
    switch (category) {
    case COMPONENT_CHART: static_cast<CChart*>(component)->MoveTo(rc.left + dx, rc.top + dy); break;
    case COMPONENT_INPUT_WINDOW: static_cast<CUDPGauge*>(component)->MoveTo(rc.left + dx, rc.top + dy); break;
    case COMPONENT_GRAPHIC: {
        auto* graphic = static_cast<CGraphic*>(component);
        graphic->m_rect.Offset(dx, dy);
        graphic->UpdateHandles();
        break;
    }
    default: static_cast<COutputWindow*>(component)->MoveTo(rc.left + dx, rc.top + dy); break;
    }
}

inline QByteArray Record(CNode* component, qint32 category)
{
    CArchive ar;
    vx::StoreComponent(ar, component, category);
    return ar.Data();
}

// The record the component has after a save and reopen (loading derives a few
// fields, such as a graphic's text format, from others).
inline QByteArray ReopenedRecord(CNode* component, qint32 category)
{
    std::unique_ptr<CNode> reopened = vx::CopyComponent(component, category);
    return reopened ? Record(reopened.get(), category) : QByteArray();
}

// The record of a copy as if it had kept the original's id and tab and been moved
// back by (dx, dy); the copy is left as it was.
inline QByteArray RecordAsOriginal(CNode* copy, qint32 category, const CNode* original, int dx, int dy)
{
    const qint32 id = copy->id;
    const qint32 tab = TabOf(copy, category);
    // a default title names the copy's own id
    QString* title = IdTitleOf(copy, category);
    const QString copyTitle = title ? *title : QString();
    if (title)
        title->replace(QStringLiteral(" (ID: %1)").arg(id), QStringLiteral(" (ID: %1)").arg(original->id));
    copy->id = original->id;
    SetTab(copy, category, TabOf(const_cast<CNode*>(original), category));
    MoveBy(copy, category, -dx, -dy);
    const QByteArray bytes = Record(copy, category);
    MoveBy(copy, category, dx, dy);
    SetTab(copy, category, tab);
    copy->id = id;
    if (title)
        *title = copyTitle;
    return bytes;
}

// "" when equal, else where two records first differ (for failure messages).
inline QByteArray Difference(const QByteArray& a, const QByteArray& b)
{
    if (a == b)
        return QByteArray();
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "records differ at byte " + QByteArray::number(i) + " of " + QByteArray::number(a.size()) + "/" +
           QByteArray::number(b.size()) + ": " + a.mid(i, 8).toHex() + " vs " + b.mid(i, 8).toHex();
}

// One entry of each family with a record every version stores.
struct FamilyRow
{
    const char* entry;
    qint32 category;
};
constexpr FamilyRow kFamilies[] = {
    {"Text Value", COMPONENT_INPUT_WINDOW},
    {"Ranged Value", COMPONENT_INPUT_WINDOW},
    {"Line Chart", COMPONENT_CHART},
    {"Smart Switch", COMPONENT_OUTPUT_WINDOW},
    {"Vertical Slider", COMPONENT_OUTPUT_WINDOW},
    {"Rectangle", COMPONENT_GRAPHIC},
    {"Text", COMPONENT_GRAPHIC},
};

} // namespace componenttest
