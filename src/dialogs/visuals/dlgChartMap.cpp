/*
 * Runs the dialogs for a chart's map and its paths. The map dialog lists the free coordinates and
 * the paths, imports a path from a file and opens the path dialog on a double click. The two write
 * at different times: the background switch reaches the map through EditMapProperties after OK,
 * while confirmed path edits and imports change the map at once and stay when the map dialog is
 * then cancelled. OpenMapRequest works on the selected path alone, by properties, scale or
 * rotation, and ends a confirmed request with PathEdited.
 */
#include "dialogs/visuals/dlgChartMap.h"

#include "charts/Chart.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"
#include "visuals/ChartMap.h"
#include "dialogs/visuals/dlgPathScale.h"
#include "dialogs/visuals/dlgRotation.h"

#include <QFileInfo>
#include <QRegularExpressionValidator>
#include <cmath>

#include "ui_dlgChartMap.h"
#include "ui_dlgChartMapPath.h"

// ---------------------------------------------------------------------------
// Dynamic Map Properties

CdlgChartMap::CdlgChartMap(CChart* chart, CChartMap* map, QWidget* parent)
    : QDialog(parent), m_pChart(chart), m_pMap(map), m_ui(new Ui::dlgChartMap)
{
    m_ui->setupUi(this);
    if (m_pMap) {
        FillLists();
        m_bShowBackground = m_pMap->m_bShowBackground;
    }
    m_ui->c1473->setChecked(m_bShowBackground);
    // The flag is the value the caller reads; the box is set from it after each click, so the two
    // cannot drift apart.
    connect(m_ui->c1473, &QCheckBox::clicked, this, [this] {
        m_bShowBackground = !m_bShowBackground;
        m_ui->c1473->setChecked(m_bShowBackground);
    });
    connect(m_ui->c1474, &QListWidget::itemDoubleClicked, this, &CdlgChartMap::OnPathDoubleClick);
    connect(m_ui->c1478, &QPushButton::clicked, this, &CdlgChartMap::OnImportPath);
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgChartMap::~CdlgChartMap()
{
    delete m_ui;
}

// Clears both lists before the null check, so a missing chart or map leaves them empty. It can be
// called again after any change, as it rebuilds everything from the map.
void CdlgChartMap::FillLists()
{
    m_ui->c1472->clear();
    m_ui->c1474->clear();
    if (!m_pChart || !m_pMap)
        return;
    for (const CChartMapCoord* c : m_pMap->m_freeCoords.Items<CChartMapCoord>()) {
        // An unnamed point with id 3 at (12.4, 7.8) reads "ID: 3 (12, 8), "; a named one has its
        // name after the id. The rounding is for display only.
        const QString text = c->m_strName.isEmpty()
                                 ? vx::Format("ID: %d (%0.0f, %0.0f), ", c->id, double(c->m_fX), double(c->m_fY))
                                 : QStringLiteral("ID: %1 %2 (%3, %4), ")
                                       .arg(c->id)
                                       .arg(c->m_strName, vx::FormatFixed(c->m_fX, 0), vx::FormatFixed(c->m_fY, 0));
        m_ui->c1472->addItem(text);
    }
    int row = 0;
    // Rows are added in the order of the map's paths, and OnPathDoubleClick relies on it: sorting
    // or filtering this list would open the wrong path.
    for (const CChartMapPath* path : m_pMap->m_paths.Items<CChartMapPath>()) {
        m_ui->c1474->addItem(QStringLiteral("ID: %1 %2 (%3 coords, %4 pixels), ")
                                 .arg(path->id)
                                 .arg(path->m_strName)
                                 .arg(path->m_coords.GetCount())
                                 .arg(path->RingCount()));
        m_ui->c1474->item(row++)->setData(Qt::UserRole, path->id);
    }
}

void CdlgChartMap::OnPathDoubleClick(QListWidgetItem* item)
{
    if (!item || !m_pMap)
        return;
    // the line's place in the list is the path's place in the map
    CChartMapPath* path = m_pMap->m_paths.AtAs<CChartMapPath>(m_ui->c1474->row(item));
    if (!path)
        return;
    // The path dialog gets the map's own path, not a copy, and its OK writes straight into it; the
    // list is then refilled for a changed name.
    CdlgChartMapPath dialog(m_pMap, path, this);
    if (dialog.exec() == QDialog::Accepted)
        FillLists();
}

void CdlgChartMap::OnImportPath()
{
    if (!m_pMap)
        return;
    const QString file = vx::Ui().GetOpenFileName(QStringLiteral("Import Path"), QStringLiteral("*.*"),
                                                  QStringLiteral("Custom Path Files(*.cpe) (*.cpe)"));
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // the new path is listed at once
    if (m_pMap->ImportPath(file))
        FillLists();
}

// ---------------------------------------------------------------------------
// Path Properties

namespace {

// The path's seven switches in the order of the dialog's boxes 1477 to 1480, 1131, 1481, 1482.
bool* Flag(CChartMapPath& path, int i)
{
    // Gives a pointer, so the same order serves reading and writing. The box arrays in the
    // constructor and in UpdateControls must keep this order too, and i must be 0 to 6.
    bool* flags[7] = {&path.m_bShowInnerLine, &path.m_bShowOuterLine,  &path.m_bShowPathLine,
                      &path.m_bShowBisectors, &path.m_bShowCoords,     &path.m_bShowCoordIds,
                      &path.m_bShowCoordPositions};
    return flags[i];
}

// The place of m_bShowCoords in Flag's order; the ids and positions boxes, 5 and 6, can be used
// only while it is on.
constexpr int kShowCoords = 4;

} // namespace

CdlgChartMapPath::CdlgChartMapPath(CChartMap* map, CChartMapPath* path, QWidget* parent)
    : QDialog(parent), m_pMap(map), m_pPath(path), m_ui(new Ui::dlgChartMapPath)
{
    m_ui->setupUi(this);
    // Up to six digits and no sign; an empty text passes as well.
    m_ui->c1476->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_ui->c1476));
    QCheckBox* boxes[7] = {m_ui->c1477, m_ui->c1478, m_ui->c1479, m_ui->c1480, m_ui->c1131, m_ui->c1481, m_ui->c1482};
    if (m_pPath) {
        m_ui->c1001->setText(m_pPath->m_strName);
        // The texts as first shown are kept so that ApplyShown can tell an edited number from an
        // untouched one.
        m_strLengthShown = vx::FormatFixed(m_pPath->m_fLength, 2);
        m_strVelocityShown = vx::FormatFixed(m_pPath->m_fVelocity, 2);
        m_ui->c1474->setText(m_strLengthShown);
        m_ui->c1475->setText(m_strVelocityShown);
        for (int i = 0; i < 7; ++i)
            m_flags[i] = *Flag(*m_pPath, i);
    }
    for (int i = 0; i < 7; ++i)
        connect(boxes[i], &QCheckBox::clicked, this, [this, i] {
            // The click only flips the stored flag; UpdateControls then sets the boxes from the
            // flags and opens or closes the two that depend on the coordinates switch.
            m_flags[i] = !m_flags[i];
            UpdateControls();
        });
    connect(m_ui->c1460, &QPushButton::clicked, this, [this] {
        if (!m_pPath)
            return;
        // the file takes what the dialog shows; the path itself changes only on OK
        CChartMapPath& path = *m_pPath;
        // Everything ApplyShown can write is saved here and put back after the export. A field
        // added to ApplyShown has to be added to both halves, or an export followed by Cancel
        // would leave it changed.
        const QString name = path.m_strName;
        const float length = path.m_fLength;
        const float velocity = path.m_fVelocity;
        const qint32 width = path.m_nWidth;
        bool flags[7];
        for (int i = 0; i < 7; ++i)
            flags[i] = *Flag(path, i);
        ApplyShown(path);
        CChartMap::ExportPathAsk(path);
        path.m_strName = name;
        path.m_fLength = length;
        path.m_fVelocity = velocity;
        path.m_nWidth = width;
        for (int i = 0; i < 7; ++i)
            *Flag(path, i) = flags[i];
        // ApplyShown may have recomputed this from the dialog's length and velocity, so it is
        // worked out again from the restored ones.
        path.UpdatePositionsPerFoot();
    });
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgChartMapPath::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
    UpdateControls();
}

CdlgChartMapPath::~CdlgChartMapPath()
{
    delete m_ui;
}

void CdlgChartMapPath::UpdateControls()
{
    QCheckBox* boxes[7] = {m_ui->c1477, m_ui->c1478, m_ui->c1479, m_ui->c1480, m_ui->c1131, m_ui->c1481, m_ui->c1482};
    for (int i = 0; i < 7; ++i)
        boxes[i]->setChecked(m_flags[i]);
    m_ui->c1481->setEnabled(m_flags[kShowCoords]);
    m_ui->c1482->setEnabled(m_flags[kShowCoords]);
    if (m_pPath)
        m_ui->c1476->setText(QString::number(m_pPath->m_nWidth));
}

void CdlgChartMapPath::accept()
{
    if (!m_pPath) {
        QDialog::accept();
        return;
    }
    ApplyShown(*m_pPath);
    // The map is null when OpenMapRequest opens the dialog; there PathEdited follows the OK
    // instead.
    if (m_pMap)
        m_pMap->MarkForRender();
    QDialog::accept();
}

// Writes the dialog's values into the given path, for good from accept and for the time of an
// export from the export button. A length of 12.3456 is shown as 12.35: left alone it stays
// 12.3456, retyped as 12.4 it becomes 12.4.
void CdlgChartMapPath::ApplyShown(CChartMapPath& path) const
{
    path.m_strName = m_ui->c1001->text();
    // the shown numbers are rounded: a number left as shown keeps the exact value
    if (m_ui->c1474->text() != m_strLengthShown) {
        const double length = vx::ToDouble(m_ui->c1474->text());
        // A length of zero, below zero or not finite is dropped and the path keeps its old one.
        if (length > 0.0 && std::isfinite(length))
            path.m_fLength = float(length);
        path.UpdatePositionsPerFoot();
    }
    if (m_ui->c1475->text() != m_strVelocityShown) {
        const double velocity = vx::ToDouble(m_ui->c1475->text());
        // Unlike the length, a velocity may be zero or negative; one that is not finite becomes 0.
        path.m_fVelocity = std::isfinite(velocity) ? float(velocity) : 0.0f;
        path.UpdatePositionsPerFoot();
    }
    for (int i = 0; i < 7; ++i)
        *Flag(path, i) = m_flags[i];
    path.m_nWidth = vx::ToInt(m_ui->c1476->text());
}

// ---------------------------------------------------------------------------
// Entries

bool EditMapProperties(QWidget* parent, CChart& chart)
{
    auto* map = chart.HelperAs<CChartMap>();
    if (!map)
        return false;
    CdlgChartMap dialog(&chart, map, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    map->m_bShowBackground = dialog.ShowBackground();
    map->MarkForRender();
    return true;
}

bool OpenMapRequest(QWidget* parent, CChart& chart, int request)
{
    auto* map = chart.HelperAs<CChartMap>();
    // Without a map or a selected path there is nothing to work on, and the request counts as not
    // done.
    CChartMapPath* path = map ? map->SelectedPath() : nullptr;
    if (!path)
        return false;
    switch (request) {
    case CChartMap::ID_PATH_PROPERTIES: {
        // the path alone: a new width takes effect with the geometry made after OK
        CdlgChartMapPath dialog(nullptr, path, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        break;
    }
    case CChartMap::ID_PATH_SCALE: {
        // Starts at factor 1, which stands for the present size.
        CdlgPathScale dialog(1.0f, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        path->Scale(dialog.Factor());
        break;
    }
    case CChartMap::ID_PATH_ROTATE: {
        // Starts at 0 degrees, so confirming without a change asks for no turn.
        CdlgRotation dialog(0, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        path->Rotate(dialog.Degrees());
        break;
    }
    default:
        return false;
    }
    // Reached only by a confirmed request: a cancelled dialog or an unknown request has returned
    // false above, with the map not told of any edit.
    map->PathEdited(path);
    return true;
}
