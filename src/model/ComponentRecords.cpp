/*
 * Writes a placed component to an archive and reads it back, choosing the concrete class from the
 * category number. A deep copy is the two joined: store into a memory archive, then load a new
 * object from its bytes. The category must match the object's real class, because the casts are
 * static and nothing checks them.
 */
#include "model/ComponentRecords.h"

#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/ModelLock.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "platform/Archive.h"
#include "platform/Logging.h"

namespace {

template <typename T> std::unique_ptr<CNode> Load(CArchive& ar)
{
    // The unique_ptr frees the half-filled component if Serialize throws on a damaged record.
    auto component = std::make_unique<T>();
    component->Serialize(ar);
    return component;
}

} // namespace

namespace vx {

bool IsPlacedFamily(qint32 category)
{
    return category == COMPONENT_GRAPHIC || category == COMPONENT_CHART || category == COMPONENT_INPUT_WINDOW
           || category == COMPONENT_OUTPUT_WINDOW;
}

void StoreComponent(CArchive& ar, CNode* component, qint32 category)
{
    // a receiver may be rewriting what the record holds (logged columns, value texts)
    ModelLocker lock(ModelLock());
    switch (category) {
    case COMPONENT_GRAPHIC:
        static_cast<CGraphic*>(component)->Serialize(ar);
        break;
    case COMPONENT_CHART:
        static_cast<CChart*>(component)->Serialize(ar);
        break;
    case COMPONENT_INPUT_WINDOW:
        static_cast<CUDPGauge*>(component)->Serialize(ar);
        break;
    case COMPONENT_OUTPUT_WINDOW:
        static_cast<COutputWindow*>(component)->Serialize(ar);
        break;
    // Another category writes nothing at all, which is why CopyComponent tests the family first.
    default:
        break;
    }
}

std::unique_ptr<CNode> LoadComponent(CArchive& ar, qint32 category)
{
    switch (category) {
    case COMPONENT_GRAPHIC:
        return Load<CGraphic>(ar);
    case COMPONENT_CHART:
        return Load<CChart>(ar);
    case COMPONENT_INPUT_WINDOW:
        return Load<CUDPGauge>(ar);
    case COMPONENT_OUTPUT_WINDOW:
        return Load<COutputWindow>(ar);
    default:
        return nullptr;
    }
}

std::unique_ptr<CNode> CopyComponent(CNode* component, qint32 category)
{
    if (!component || !IsPlacedFamily(category))
        return nullptr;
    // a component whose record cannot be written (a kind not archived yet) is skipped
    try {
        CArchive out;
        // The model lock is held only during this call; loading works from the finished bytes and
        // leaves the source alone.
        StoreComponent(out, component, category);
        CArchive in(out.Data());
        return LoadComponent(in, category);
    } catch (const CArchiveException& e) {
        qCWarning(lcModel).noquote() << "a component was not copied:" << e.Message();
        return nullptr;
    }
}

CNodeList& FamilyList(CSystem& system, qint32 category)
{
    switch (category) {
    case COMPONENT_GRAPHIC:
        return system.m_graphicMgr.m_graphics;
    case COMPONENT_CHART:
        return system.m_listCharts;
    case COMPONENT_INPUT_WINDOW:
        return system.m_listInputWindows;
    // Every category other than the three above gets the output window list, so test an uncertain
    // one with IsPlacedFamily first.
    default:
        return system.m_listOutputWindows;
    }
}

} // namespace vx
