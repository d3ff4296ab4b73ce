/*
 * Saves one component as a gallery file and then has its icon drawn. SaveComponent checks the
 * name, the folder and an entry already there, in that order, and the first check that fails ends
 * the save before anything is written. One path from PathOf serves the existence test, the write
 * and the icon.
 */
#include "document/CustomGallery.h"

#include "model/CustomGaugeFolder.h"
#include "model/System.h"
#include "platform/UiServices.h"

#include <QFileInfo>

namespace gallery {

QString PathOf(const QString& name)
{
    // The folder is joined on as it stands, so it must end with its separator.
    return vx::CustomGaugesFolder() + name.trimmed() + QStringLiteral(".vlcg");
}

bool SaveComponent(CSystem& system, CNode* component, qint32 category, const QString& name,
                   const QString& description, CbvxlinkView* view)
{
    if (!component)
        return false;
    if (!vx::IsValidGalleryName(name)) {
        vx::MessageBox(QStringLiteral("The name %1 cannot be used for a custom gauge: it must be a plain file name, "
                                      "without folders or \"..\".")
                           .arg(name),
                       vx::MB_OK | vx::MB_ICONERROR);
        return false;
    }
    // Must come before PathOf: with an empty folder the path would be a bare "name.vlcg", relative
    // to the working directory.
    if (vx::CustomGaugesFolder().isEmpty()) {
        vx::MessageBox(QStringLiteral("The Custom Gauges folder cannot be created."), vx::MB_OK | vx::MB_ICONERROR);
        return false;
    }
    const QString path = PathOf(name);
    if (QFileInfo::exists(path)) {
        const int answer = vx::MessageBox(
            QStringLiteral("The custom game %1 already exists. Do you want to overwrite this custom gauge?").arg(path),
            vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION);
        if (answer != vx::IDYES)
            return false;
    }
    if (!system.WriteCustomGaugeFile(component, category, path, description)) {
        vx::MessageBox(QStringLiteral("The custom gauge %1 could not be written.").arg(path), vx::MB_OK | vx::MB_ICONERROR);
        return false;
    }
    system.RenderCustomGaugeIcon(component, category, path, name.trimmed(), view);
    return true;
}

} // namespace gallery
