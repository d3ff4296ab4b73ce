// Custom gauge files: one component with a short header, and the 32 x 32 icon
// drawn beside each.

#include "charts/Chart.h"
#include "display/GaugeCanvas.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/ComponentRecords.h"
#include "model/CustomGaugeFolder.h"
#include "model/CustomGaugeHeader.h"
#include "model/ModelLock.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "platform/Archive.h"
#include "platform/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <memory>

namespace {

constexpr int kIconSize = 32;

} // namespace

bool CSystem::WriteCustomGaugeFile(CNode* component, qint32 category, const QString& path, const QString& description,
                                   const QString& extra, qint32 second, qint32 format)
{
    CArchive ar;
    vx::CustomGaugeHeader header;
    header.format = format;
    header.second = second;
    header.description = description;
    header.extra = extra;
    header.category = category;
    vx::StoreCustomGaugeHeader(ar, header);
    if (component && vx::IsPlacedFamily(category)) {
        try {
            vx::StoreComponent(ar, component, category);
        } catch (const CArchiveException& e) {
            qCWarning(lcModel).noquote() << "the custom gauge was not written:" << e.Message();
            return false;
        }
    }
    // an earlier file is replaced only by a complete new one
    QSaveFile file(path);
    // unbuffered, so that a short write (a full disk) shows here rather than being lost
    // in the flush: it is a failure, never a shorter gallery file
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(ar.Data()) != ar.Data().size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

CNode* CSystem::ReadCustomGaugeFile(const QString& path, qint32* categoryOut, QString* error)
{
    const auto fail = [&](const QString& why) -> CNode* {
        if (error)
            *error = why;
        RelinkCompanionInputs();
        return nullptr;
    };
    QFile file(path);
    if (!vx::IsRegularFile(path) || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open the custom gauge file %1.").arg(path));
    CArchive ar(file.readAll());
    file.close();

    std::unique_ptr<CNode> component;
    qint32 category = 0;
    try {
        category = vx::LoadCustomGaugeHeader(ar).category;
        component = vx::LoadComponent(ar, category);
        // as in a project: a record that ends early (a count that is too small) is
        // damage, not a different component
        if (component && ar.BytesLeft() > 0)
            ar.ThrowBadData(QStringLiteral("%1 bytes follow the record").arg(ar.BytesLeft()));
    } catch (const CArchiveException& e) {
        return fail(QStringLiteral("The custom gauge file %1 is damaged: %2").arg(path, e.Message()));
    }
    if (!component)
        return fail(QStringLiteral("The file %1 holds no custom gauge (category %2).").arg(path).arg(category));
    if (categoryOut)
        *categoryOut = category;

    CNode* placed = component.get();
    const qint32 storedId = placed->id;
    {
        vx::ModelLocker lock(vx::ModelLock());
        CNodeList* list = &vx::FamilyList(*this, category);
        placed->id = list->GetUniqueRandomId(32000);
        list->AddTail(component.release());
    }
    if (category == COMPONENT_GRAPHIC) {
        // the stored text size is kept: a saved text graphic comes back as it was
        static_cast<CGraphic*>(placed)->RecreateGdiObjects();
    } else if (category == COMPONENT_CHART) {
        auto* chart = static_cast<CChart*>(placed);
        // a title that names the saved chart's id names the new one's
        chart->m_strTitle.replace(QStringLiteral("(ID: %1)").arg(storedId), QStringLiteral("(ID: %1)").arg(chart->id));
        chart->MoveTo(chart->m_rcChart.left, chart->m_rcChart.top);
        chart->Rescale();
        chart->Render();
    }
    RelinkCompanionInputs();
    return placed;
}

bool CSystem::RenderCustomGaugeIcon(CNode* component, qint32 category, const QString& path, const QString& name,
                                    CbvxlinkView*)
{
    QImage icon(kIconSize, kIconSize, QImage::Format_RGB32);
    icon.fill(Qt::white);
    QImage drawing;
    if (category == COMPONENT_CHART && component) {
        auto* chart = static_cast<CChart*>(component);
        const RECT& rc = chart->m_rcChart;
        drawing = QImage(qMax(1, rc.Width()), qMax(1, rc.Height()), QImage::Format_RGB32);
        drawing.fill(Qt::white);
        QPainter p(&drawing);
        chart->Render();
        chart->Draw(p, -rc.left, -rc.top);
    } else if (category == COMPONENT_INPUT_WINDOW && component) {
        auto* window = static_cast<CUDPGauge*>(component);
        const RECT& rc = window->m_rcWindow;
        drawing = QImage(qMax(1, rc.Width()), qMax(1, rc.Height()), QImage::Format_RGB32);
        drawing.fill(Qt::white);
        QPainter p(&drawing);
        const CGaugeCanvas canvas;
        window->Draw(p, &canvas, false, -rc.left, -rc.top);
    }
    if (!drawing.isNull()) {
        // the drawing keeps its aspect ratio; the rest of the square stays white
        const int height = int(double(drawing.height()) / double(drawing.width()) * kIconSize);
        QPainter p(&icon);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, kIconSize, height), drawing);
    }
    const QString iconPath = vx::CustomGaugeIconPath(path, name);
    QSaveFile file(iconPath);
    if (!file.open(QIODevice::WriteOnly) || !icon.save(&file, "BMP") || !file.commit()) {
        qCWarning(lcModel).noquote() << "the custom gauge icon could not be written:" << iconPath;
        return false;
    }
    return true;
}
