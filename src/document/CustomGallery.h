#pragma once
// Saving one component into the custom gallery: a ".vlcg" file and its icon in
// the custom gauges folder, under a name the user chose.

#include <QString>

class CNode;
class CSystem;
class CbvxlinkView;

namespace gallery {

// The gallery file of a name: "<folder><name>.vlcg".
QString PathOf(const QString& name);

// Refuses a name that is not a plain file name (path separators, ".."), asks before
// replacing an existing entry (only Yes goes on), writes the file through a
// temporary one so a failed write leaves the old entry whole, then the icon.
// True when saved; every refusal and failure is told to the user.
bool SaveComponent(CSystem& system, CNode* component, qint32 category, const QString& name,
                   const QString& description, CbvxlinkView* view = nullptr);

} // namespace gallery
