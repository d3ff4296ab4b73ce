#pragma once
// A component palette: one icon list of catalogue entries that the user drags onto
// the canvas. Each item carries a copy of its entry, so a rebuilt catalogue never
// leaves an item pointing at a deleted one; the drag's data is the entry itself in
// a plain format (PaletteMime).

#include <QListWidget>
#include <QSet>

class COutputTemplate;
class CNodeList;
class QMimeData;

namespace palette {

// The drag's format: UTF-8 lines "category", "subtype", "image", "name", "source file".
QString MimeType();
QMimeData* MimeFor(const COutputTemplate& entry);
// False when the data is not a palette entry or is malformed.
bool EntryFrom(const QMimeData* data, COutputTemplate& entry);
// The picture of an image index (0 to 81), drawn at 32 x 32.
QIcon IconFor(int image, int category);

} // namespace palette

class CListModels : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int kIconSize = 32;

    CListModels(int controlId, QWidget* parent);

    // Entries of the category whose icon file is empty or missing; clear first or append.
    void FillCategory(const CNodeList& catalogue, int category, bool clearFirst);
    // Every entry with an icon file, shown with that file's picture. A missing picture
    // is logged once per file and its entry left out.
    void FillCustomGauges(const CNodeList& catalogue);
    // Appends the chart kinds the catalogue does not list (ChartKinds.h palette labels).
    void AddChartKinds();
    void ClearAll();
    int ItemCount() const { return m_nItemCount; }
    // The entry an item holds (a copy); false for a row out of range.
    bool EntryAt(int row, COutputTemplate& entry) const;

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;

private:
    QListWidgetItem* AddEntry(const COutputTemplate& entry, const QIcon& icon);

    int m_nItemCount = 0;
    QSet<QString> m_reportedIcons;
};
