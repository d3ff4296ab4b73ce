#pragma once
// A placed component's archive record by its family: what project files, custom
// gauge files and the clipboard's copies share.

#include <memory>

#include <QtGlobal>

class CArchive;
class CNode;
class CNodeList;
class CSystem;

namespace vx {

// Graphic, chart, input window or output window (ComponentType 25, 31, 70, 72).
bool IsPlacedFamily(qint32 category);
// Walks the component under vx::ModelLock() (a receiver may be feeding it).
void StoreComponent(CArchive& ar, CNode* component, qint32 category);
// A new component of the family with its record loaded; null for another category.
// Throws CArchiveException when the record is damaged.
std::unique_ptr<CNode> LoadComponent(CArchive& ar, qint32 category);
// A deep copy through the record: everything a project stores travels.
std::unique_ptr<CNode> CopyComponent(CNode* component, qint32 category);
// The system model's owning list of the family.
CNodeList& FamilyList(CSystem& system, qint32 category);

} // namespace vx
