// The component catalogue: the built-in entries, one entry per custom gauge file,
// and the circular-gauge scale presets filled in the same pass.

#include "model/CustomGaugeFolder.h"
#include "model/CustomGaugeHeader.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// The table gives the category before the subtype, while COutputTemplate's constructor takes the
// subtype first. Both are plain numbers, so a swap would compile without complaint.
struct BuiltIn
{
    const char* name;
    qint32 category;
    qint32 subtype;
    qint32 image;
};

// The palettes' order; entries sharing a subtype differ by their image index.
const BuiltIn kBuiltIns[] = {
    {"Bordered Gauge", 70, 0, 0},
    {"Simple Gauge", 70, 0, 1},
    {"SemiCircle Gauge", 70, 0, 2},
    {"Custom Gauge", 31, 12, 47},
    {"Line Chart", 31, 8, 11},
    {"Column Chart", 31, 9, 12},
    {"Histogram", 31, 11, 19},
    {"Stretch Column", 31, 15, 33},
    {"Stretch Bar", 31, 15, 34},
    {"Stacked Values", 70, 6, 8},
    {"Data Log", 70, 10, 32},
    {"Vertical Chart", 70, 1, 4},
    {"Horizontal Chart", 70, 2, 5},
    {"Snap Values", 70, 3, 6},
    {"PitchRoll", 70, 7, 15},
    {"PitchRoll Extended", 70, 7, 21},
    {"Text Value", 70, 28, 22},
    {"3D Orientation", 70, 8, 23},
    {"Ranged Value", 70, 9, 60},
    {"Data Scroll", 70, 5, 3},
    {"Rectangle", 25, 0, 54},
    {"Circle", 25, 1, 55},
    {"Text", 25, 2, 56},
    {"Image", 25, 3, 57},
    {"Command", 72, 1, 9},
    {"Command Button", 72, 2, 10},
    {"Data Marker", 72, 200, 81},
    {"Custom Image Button", 72, 6, 57},
    {"Big 4-Way Controller", 72, 3, 16},
    {"Small 4-Way Controller", 72, 3, 58},
    {"Smart Switch", 72, 5, 7},
    {"Vertical Slider", 72, 8, 62},
};

// A missing icon is told once per file, not at every rebuild.
bool FirstReportOf(const QString& path)
{
    // The set lives as long as the process and has no lock. It also remembers across different
    // CSystem objects.
    static QSet<QString> reported;
    if (reported.contains(path))
        return false;
    reported.insert(path);
    return true;
}

QString MissingIconText(const QString& icon)
{
    return QStringLiteral("Missing a bitmap icon file for this control: %1").arg(icon);
}

void ReportMissingIcon(const QString& text)
{
    qCWarning(lcModel).noquote() << text;
    vx::WriteOutput(vx::OUTPUT_DESIGN, text);
}

} // namespace

// After a rebuild this many entries at the head of the list are the built-in ones, and those made
// from gauge files follow.
int CSystem::BuiltInTemplateCount()
{
    return int(std::size(kBuiltIns));
}

// Starts again from an empty list, so an entry added through AddCustomGaugeTemplate returns only
// if its file lies in one of the searched folders.
void CSystem::BuildComponentCatalogue()
{
    m_listOutputTemplates.DeleteAllPlain();
    for (const BuiltIn& entry : kBuiltIns)
        m_listOutputTemplates.AddTail(
            new COutputTemplate(entry.subtype, QString::fromLatin1(entry.name), entry.category, entry.image));

    // sub-folders are not searched; files are taken in name order; only regular
    // files are read (a FIFO named *.vlcg would block start-up for ever); icons
    // missing from a folder of many files make one line that counts them
    QStringList missing;
    for (const QString& folder : vx::CustomGaugeFolders()) {
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.vlcg")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& file : files) {
            if (!file.isFile())
                continue;
            // A file whose header cannot be read is passed over without a message, and the scan
            // goes on with the next one.
            vx::CustomGaugeHeader header;
            if (!vx::ReadCustomGaugeHeader(file.filePath(), header))
                continue;
            // Categories 1 to 999 are accepted; a file giving 0 or 1000 gets no entry.
            if (header.category < 1 || header.category > 999)
                continue;
            // Only the last suffix is dropped: a file called fuel.left.vlcg is listed as
            // fuel.left.
            const QString name = file.completeBaseName();
            const COutputTemplate* entry = AddGalleryTemplate(file.filePath(), name, header.category);
            // An empty m_strIconFile means AddGalleryTemplate found no icon. It is tested first so
            // that FirstReportOf remembers only icons that are really missing.
            if (const QString icon = vx::CustomGaugeIconPath(file.filePath(), name);
                entry->m_strIconFile.isEmpty() && FirstReportOf(icon))
                missing << icon;
        }
    }
    // Only icons not reported before are in the list, so a second rebuild with the same gaps
    // writes nothing. Three new ones give a single line with the count 3 and the first path.
    if (missing.size() == 1)
        ReportMissingIcon(MissingIconText(missing.first()));
    else if (missing.size() > 1)
        ReportMissingIcon(QStringLiteral("Missing a bitmap icon file for %1 controls, the first: %2")
                              .arg(missing.size())
                              .arg(missing.first()));

    // The count stays 0 until the presets are filled, so it never covers entries still being
    // written.
    m_nPresetCount = 0;
    vx::FillStandardScalePresets(m_scalePresets);
    m_nPresetCount = vx::kStandardScalePresets;
}

// For a single file added outside a rebuild. Neither the header, the category range nor an
// existing entry for the path is checked here, so the caller must do so; the list keeps the
// returned entry.
COutputTemplate* CSystem::AddCustomGaugeTemplate(const QString& path, const QString& name, qint32 category)
{
    COutputTemplate* entry = AddGalleryTemplate(path, name, category);
    const QString icon = vx::CustomGaugeIconPath(path, name);
    if (entry->m_strIconFile.isEmpty() && FirstReportOf(icon))
        ReportMissingIcon(MissingIconText(icon));
    return entry;
}

// Shared by the rebuild and the single add. It reports nothing itself, which lets the rebuild
// gather missing icons into one line.
COutputTemplate* CSystem::AddGalleryTemplate(const QString& path, const QString& name, qint32 category)
{
    const QString icon = vx::CustomGaugeIconPath(path, name);
    auto* entry = new COutputTemplate(COMPONENT_FROM_FILE, name, category, COutputTemplate::kCustomImage);
    m_listOutputTemplates.AddTail(entry);
    entry->m_strSourceFile = path;
    // The icon path is set only when a regular file is there; a folder of that name does not
    // count.
    if (QFileInfo(icon).isFile())
        entry->m_strIconFile = icon;
    return entry;
}

// Looks up by the gauge file's path, not by the displayed name. Paths are compared as text without
// regard to case and are not resolved, so a relative path does not find an entry stored with an
// absolute one.
COutputTemplate* CSystem::FindTemplateByName(const QString& path) const
{
    if (path.isEmpty())
        return nullptr;
    // Built-in entries have no source file and are skipped. If several entries match, the one
    // added first is returned.
    for (COutputTemplate* entry : m_listOutputTemplates.Items<COutputTemplate>())
        if (!entry->m_strSourceFile.isEmpty() && entry->m_strSourceFile.compare(path, Qt::CaseInsensitive) == 0)
            return entry;
    return nullptr;
}
