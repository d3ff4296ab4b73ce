/*
 * Connects the ribbon and menu ids for input windows to handlers that edit the selected CUDPGauge
 * objects, and makes the pictures for the circular dial galleries. Register() fills the galleries
 * and the scale combo as it goes, then ties each id to a handler and, for the ribbon controls, an
 * enable or check rule. Handlers fetch the system and selection when they run, change the windows
 * directly or through an element command, and then redraw or refresh the tree as needed. Face and
 * border pictures are scaled once for each size and kept in static tables that the galleries draw
 * from.
 */
#include "workspace/InputWindowCommands.h"

#include "display/UDPGauge.h"
#include "document/ElementCommands.h"
#include "model/ScalePreset.h"
#include "model/System.h"
#include "workspace/ElementCommandKit.h"
#include "workspace/MainFrame.h"
#include "drawing/ImageLists.h"
#include "workspace/RibbonBar.h"
#include "workspace/RibbonControls.h"
#include "workspace/bvxlinkView.h"

#include <QComboBox>
#include <QHash>
#include <QPainter>

namespace {

enum InputWindowCommand : int {
    ID_COMBO_FONTVALUES = 33107,
    ID_SPIN_FONTSIZE = 33108,
    ID_CHECK_BOLDTEXT = 33068,
    ID_SPIN_PRECISION = 33114,
    ID_BUTTON_CLR_VALUE_BACK = 33103,
    ID_BUTTON_CLR_VALUETEXT = 32795,
    ID_BUTTON_GAUGECIRCLE_BACK = 32850,
    ID_BUTTON_CIRCLEGAUGE_BORDER = 32851,
    ID_COMBO_CIRCGAUGE_SCALETYPE = 32852,
    ID_CHECK_CIRC_TICKNUMS = 32853,
    ID_CHECK_CIRCGAUGEBLACKRECT = 33166,
    ID_CHECK_SHOWINPUTBVXID = 32787,
    IDC_CHECK_SHOWINPUTSENSORID = 1094,
    ID_CHECK_SHOWINPUTSUFFIX = 32789,
    ID_CHECK_SHOWINPUTTITLE = 32786,
    ID_CHECK_SHOWOUTLINE = 33104,
    ID_CHECK_TRANSPARENT = 33102,
    ID_CHECK_GAUGE_SHOWSENSORNAMES = 33167,
    ID_BUTTON_DISCONNECTSENSORINPUT = 32791,
    ID_BUTTON_DISCONNECTBVXINPUT = 32792,
    ID_MENU_INPUT_PROPERTIES = 1143,
    ID_MENU_INPUT_UNSUBSCRIBE = 32820,
    ID_MENU_INPUT_DELETE = 1073,
    ID_MENU_REMOVE_FROM_GROUP = 32878,
    ID_MENU_SELECT_GROUP = 32880,
};

// Faces 0 to 12 of the other dials' strip are faces; 13 and 14 are switch pictures.
constexpr int kSimpleFaceCount = 13;
// The bezels are shown on this face of the bordered dial.
constexpr int kBezelBackdropFace = 1;

// The cell is fitted into a size by size square with its proportions kept: 200 by 100 shrunk to 50
// becomes 50 by 25. A cell smaller than the square is enlarged. The premultiplied format keeps the
// alpha channel and is quick for QPainter to draw.
QImage Shrunk(const QImage& cell, int size)
{
    return cell.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// This selection list belongs to the system itself, and the reference gives access to the live
// list.
CNodeList& InputWindowSelection(CSystem& system)
{
    return system.m_listSelectedInputWindows;
}

class InputWindowCommands : public CSelectionCommands<CUDPGauge>
{
public:
    explicit InputWindowCommands(CMainFrame& frame) : CSelectionCommands(frame, InputWindowSelection) {}

    void Register();

private:
    // Searches the whole selection, unlike FirstIsCircular(). With a text window first and a dial
    // second, AnyOfKind({INPUTWIN_CIRCULAR}) is true while FirstIsCircular() is false. A null
    // selection gives false.
    bool AnyOfKind(std::initializer_list<qint32> kinds) const
    {
        if (CNodeList* selection = Selection())
            for (CUDPGauge* w : selection->Items<CUDPGauge>())
                for (qint32 kind : kinds)
                    if (w->m_nKind == kind)
                        return true;
        return false;
    }
    // Tests First() for null, so rules and handlers may dereference First() once this has returned
    // true.
    bool FirstIsCircular() const { return First() && First()->m_nKind == INPUTWIN_CIRCULAR; }
    // "Show BVX ID" and "Show Sensor ID": the windows, then the custom gauge charts.
    void AddIdToggle(int id, bool CUDPGauge::*flag, bool companion)
    {
        Add(id, [this, flag, companion] {
            CSystem* system = FrameSystem(m_frame);
            if (!system)
                return;
            bool changed = ToggleFirstSelected<CUDPGauge>(system->m_listSelectedInputWindows, flag);
            // The call stands to the left of || so that it runs even when a window has already
            // changed. The other way round, a change to the windows would skip the custom gauges.
            changed = ToggleCustomGaugeIdFlag(*system, companion) || changed;
            if (changed)
                ModifiedAndRedraw(m_frame);
        }, EnableAndCheckWhen([this] { return AnySelected(); }, [this, flag] { return First()->*flag; }));
    }
    void FillScaleCombo();
    void FillGalleries();
};

void InputWindowCommands::FillGalleries()
{
    // before any window is selected: the faces of the bordered dial, the first template
    CMyRibbonBar* bar = m_frame.RibbonBar();
    // The item count test keeps a second registration from adding the group twice. A ribbon
    // without this gallery is skipped.
    if (auto* faces = bar->FindByIDAs<CRibbonGallery>(ID_BUTTON_GAUGECIRCLE_BACK); faces && faces->ItemCount() == 0)
        FillCircleFaceGallery(*faces, 0);
    if (auto* borders = bar->FindByIDAs<CRibbonGallery>(ID_BUTTON_CIRCLEGAUGE_BORDER); borders && borders->ItemCount() == 0)
        borders->AddGroup(QString(), CircleBorderPictures(CRibbonGallery::kItemSize));
}

void InputWindowCommands::FillScaleCombo()
{
    // every model starts with the same presets; an item carries its preset's slot
    auto* combo = m_frame.RibbonBar()->FindByIDAs<QComboBox>(ID_COMBO_CIRCGAUGE_SCALETYPE);
    // A combo that already has entries is left alone, so registering again does not double them.
    if (!combo || combo->count() > 0)
        return;
    ScalePreset presets[vx::kStandardScalePresets];
    vx::FillStandardScalePresets(presets);
    // The loop index is stored as the item's data, and the scale handler reads it back as the slot
    // number.
    for (int i = 0; i < vx::kStandardScalePresets; ++i)
        combo->addItem(presets[i].strName, i);
}

void InputWindowCommands::Register()
{
    const auto anySelected = WhenSelected();

    Add(ID_COMBO_FONTVALUES, [this] {
        const std::optional<RibbonComboItem> item = RibbonCombo(m_frame, ID_COMBO_FONTVALUES);
        if (!item || !Selection())
            return;
        for (CUDPGauge* w : Selection()->Items<CUDPGauge>())
            if (w->m_nKind == INPUTWIN_VALUE)
                w->SetFontName(item->text);
        ModifiedAndRedraw(m_frame);
    }, EnableWhen([this] { return AnyOfKind({INPUTWIN_VALUE, INPUTWIN_RANGED_VALUE}); }));

    // The helper's result is turned into a bool: zero or more gives true, a negative result gives
    // false.
    AddNumber(ID_SPIN_FONTSIZE, [](CSystem& system, int size) { return SetInputWindowFontSize(system, size) >= 0; },
              EnableWhen([this] { return AnyOfKind({INPUTWIN_VALUE, INPUTWIN_RANGED_VALUE, INPUTWIN_TEXT}); }));

    Add(ID_CHECK_BOLDTEXT, [this] {
        if (!Selection())
            return;
        // each window inverts its own weight
        ForEachSelected<CUDPGauge>(*Selection(), [](CUDPGauge& w) {
            // The flag is flipped before the font is created, so the font can take the new weight.
            // One bold and one plain window end up plain and bold, and the check mark follows the
            // first of them.
            w.m_bBold = !w.m_bBold;
            w.CreateValueFont();
        });
        ModifiedAndRedraw(m_frame);
    }, EnableAndCheckWhen([this] { return AnySelected(); }, [this] { return First()->m_bBold; }));

    AddNumber(ID_SPIN_PRECISION, SetInputWindowDecimals, anySelected);

    AddColour(ID_BUTTON_CLR_VALUE_BACK, [](CUDPGauge& w, COLORREF c) { w.m_crBackground = c; },
              "Changing background value color to %X...", anySelected);
    AddColour(ID_BUTTON_CLR_VALUETEXT, [](CUDPGauge& w, COLORREF c) { w.m_crText = c; },
              "Changing input window value color to %X...", anySelected);

    FillGalleries();
    Add(ID_BUTTON_GAUGECIRCLE_BACK, [this] {
        const std::optional<int> face = RibbonGalleryItem(m_frame, ID_BUTTON_GAUGECIRCLE_BACK);
        if (face && FrameSystem(m_frame) && SetCircleFace(*FrameSystem(m_frame), *face) > 0)
            ModifiedAndRedraw(m_frame);
        // Runs even when no face was picked or nothing changed, so the ribbon goes back to showing
        // the state of the selected window.
        m_frame.View()->SyncInputWindowRibbon();
    }, EnableWhen([this] { return AnyOfKind({INPUTWIN_CIRCULAR}); }));

    // The border can be chosen only when the first window is circular and has face style 0, the
    // style that FillCircleFaceGallery treats as bordered. FirstIsCircular() is tested before
    // First() is dereferenced.
    Add(ID_BUTTON_CIRCLEGAUGE_BORDER, [this] {
        const std::optional<int> border = RibbonGalleryItem(m_frame, ID_BUTTON_CIRCLEGAUGE_BORDER);
        if (border && FrameSystem(m_frame) && SetCircleBorder(*FrameSystem(m_frame), *border) > 0)
            ModifiedAndRedraw(m_frame);
        m_frame.View()->SyncInputWindowRibbon();
    }, EnableWhen([this] { return AnyOfKind({INPUTWIN_CIRCULAR}) && FirstIsCircular() && First()->m_nFaceStyle == 0; }));

    FillScaleCombo();
    Add(ID_COMBO_CIRCGAUGE_SCALETYPE, [this] {
        const std::optional<RibbonComboItem> item = RibbonCombo(m_frame, ID_COMBO_CIRCGAUGE_SCALETYPE);
        CSystem* system = FrameSystem(m_frame);
        if (!item || !system)
            return;
        // The slot comes from the item's data, with the position in the list as a fallback. For
        // items added by FillScaleCombo() the two agree: the fourth entry carries 3.
        const int slot = item->data.isValid() ? item->data.toInt() : item->index;
        // Guards the array access below; a combo with no current entry may give an index of -1.
        if (slot < 0 || slot >= CSystem::kScalePresetSlots)
            return;
        // The preset is taken from the system and not from the standard set that named the combo's
        // items, so slot 2 applies whatever this model holds there.
        if (ApplyScalePresetToSelection(*system, system->m_scalePresets[slot]) > 0)
            m_frame.SetDocumentModified();
        m_frame.View()->RedrawAll();
    }, EnableWhen([this] { return AnyOfKind({INPUTWIN_CIRCULAR}) && FirstIsCircular(); }));

    // the first window is toggled; the others follow only when circular
    const auto circularFollows = [](const CUDPGauge& w) { return w.m_nKind == INPUTWIN_CIRCULAR; };
    // The state is one bit of m_nFlags, hence the getter and setter in place of a member pointer.
    // Setting ORs the mask in and clearing ANDs with its complement, so other bits survive: with a
    // mask of 4, flags 5 become 1 when off and 5 again when on.
    Add(ID_CHECK_CIRC_TICKNUMS, [this, circularFollows] {
        if (!FirstIsCircular())
            return;
        ToggleFirstSelected<CUDPGauge>(
            *Selection(), [](const CUDPGauge& w) { return (w.m_nFlags & CUDPGauge::kFlagTickNumbers) != 0; },
            [](CUDPGauge& w, bool on) {
                w.m_nFlags = on ? (w.m_nFlags | CUDPGauge::kFlagTickNumbers) : (w.m_nFlags & ~CUDPGauge::kFlagTickNumbers);
            },
            circularFollows);
        ModifiedAndRedraw(m_frame);
    }, EnableAndCheckWhen([this] { return FirstIsCircular(); },
                          [this] { return (First()->m_nFlags & CUDPGauge::kFlagTickNumbers) != 0; }));
    Add(ID_CHECK_CIRCGAUGEBLACKRECT, [this, circularFollows] {
        if (!FirstIsCircular())
            return;
        // With a dial, a value window and another dial selected, the first dial's new state goes
        // to the second dial, and the value window is passed over.
        ToggleFirstSelected<CUDPGauge>(
            *Selection(), [](const CUDPGauge& w) { return w.m_bBlackPlate; },
            [](CUDPGauge& w, bool on) { w.m_bBlackPlate = on; }, circularFollows);
        ModifiedAndRedraw(m_frame);
    }, EnableAndCheckWhen([this] { return FirstIsCircular(); }, [this] { return First()->m_bBlackPlate; }));

    // The last argument tells ToggleCustomGaugeIdFlag which of the two ids is meant: true for the
    // companion id, false for the sensor id.
    AddIdToggle(ID_CHECK_SHOWINPUTBVXID, &CUDPGauge::m_bShowCompanionId, true);
    AddIdToggle(IDC_CHECK_SHOWINPUTSENSORID, &CUDPGauge::m_bShowSensorId, false);

    Add(ID_CHECK_SHOWINPUTSUFFIX, [this] {
        // the first selected window only
        if (CUDPGauge* w = First()) {
            w->m_bShowUnits = !w->m_bShowUnits;
            m_frame.SetDocumentModified();
            m_frame.View()->RenderAndPresent();
        }
    }, EnableAndCheckWhen([this] { return AnySelected(); }, [this] { return First()->m_bShowUnits; }));
    // The empty braces fill the third argument with its default value, so that the fourth can
    // supply this command's own way of drawing.
    AddToggle(ID_CHECK_SHOWINPUTTITLE, &CUDPGauge::m_bShowTitle, {}, [this] { m_frame.View()->RenderAndPresent(); });
    AddToggle(ID_CHECK_SHOWOUTLINE, &CUDPGauge::m_bShowOutline);
    AddToggle(ID_CHECK_TRANSPARENT, &CUDPGauge::m_bTransparent);
    AddToggle(ID_CHECK_GAUGE_SHOWSENSORNAMES, &CUDPGauge::m_bShowSensorName);

    Add(ID_BUTTON_DISCONNECTSENSORINPUT, [this] {
        // AnySelected() is tested first, so the disconnect is not attempted on an empty selection.
        // The tree is refreshed only when at least one input was disconnected.
        if (AnySelected() && DisconnectSensorInputs(m_frame.Core()) > 0) {
            m_frame.Core().Hooks().RefreshTree();
            ModifiedAndRedraw(m_frame);
        }
    }, anySelected);
    // A companion input id of 0 on the first window disables the button.
    Add(ID_BUTTON_DISCONNECTBVXINPUT, [this] {
        if (FrameSystem(m_frame) && DisconnectCompanionInputs(*FrameSystem(m_frame)) > 0) {
            ModifiedAndRedraw(m_frame);
            m_frame.Core().Hooks().RefreshTree();
        }
    }, EnableWhen([this] { return First() && First()->m_nCompanionInputId != 0; }));

    Add(ID_MENU_INPUT_PROPERTIES, [this] { m_frame.View()->DoProperties(CMainFrameCore::ELEMENT_INPUT_WINDOW); });
    Add(ID_MENU_INPUT_UNSUBSCRIBE, [this] {
        if (!AnySelected())
            return;
        // The tree is refreshed only on success, while the sensor activity post and the redraw
        // follow either way.
        if (UnsubscribeInputWindow(m_frame.Core()))
            m_frame.Core().Hooks().RefreshTree();
        m_frame.Core().PostSensorActivity();
        m_frame.View()->RedrawAll();
    });
    Add(ID_MENU_INPUT_DELETE, [this] {
        // The follow-up steps run after the deletion and only when it removed something, so the
        // tree and the view are rebuilt from what remains.
        if (AnySelected() && DeleteSelectedInputWindows(m_frame.Core()) > 0) {
            m_frame.Core().Hooks().RefreshTree();
            m_frame.SetDocumentModified();
            m_frame.View()->RenderAndPresent();
        }
    });
    Add(ID_MENU_REMOVE_FROM_GROUP, [this] {
        if (FrameSystem(m_frame) && RemoveFromConnectionGroup(*FrameSystem(m_frame)))
            ModifiedAndRedraw(m_frame);
    });
    Add(ID_MENU_SELECT_GROUP, [this] {
        // Only the selection changes here, so the view is redrawn without marking the document
        // modified.
        if (FrameSystem(m_frame) && SelectConnectionGroup(*FrameSystem(m_frame)) > 0)
            m_frame.View()->RedrawAll();
    });
}

} // namespace

// The scaled pictures are kept for each pair of strip and size. The first request for a pair does
// the scaling, and later ones return the stored list.
const QList<QImage>& CircleFacePictures(bool bordered, int size)
{
    static QHash<QPair<bool, int>, QList<QImage>> made;
    auto it = made.find({bordered, size});
    if (it != made.end())
        return it.value();
    const QList<QImage>& cells = vx::ImageList(bordered ? vx::IMAGES_FACES_BORDERED : vx::IMAGES_FACES_SIMPLE);
    QList<QImage> pictures;
    // The bordered strip is used whole, while the other stops after kSimpleFaceCount cells: of 15
    // cells, 0 to 12 are taken. A shorter strip simply ends the loop early. Positions in the
    // result match positions in the strip.
    for (int i = 0; i < cells.size() && (bordered || i < kSimpleFaceCount); ++i)
        pictures.append(Shrunk(cells[i], size));
    return made.insert({bordered, size}, pictures).value();
}

const QList<QImage>& CircleBorderPictures(int size)
{
    static QHash<int, QList<QImage>> made;
    auto it = made.find(size);
    if (it != made.end())
        return it.value();
    const QList<QImage>& faces = vx::ImageList(vx::IMAGES_FACES_BORDERED);
    QList<QImage> pictures;
    for (const QImage& bezel : vx::ImageList(vx::IMAGES_BEZELS)) {
        // Takes a copy of the backdrop face, or a blank image of the bezel's size when the strip
        // is too short to have one. QImage detaches when painted on, so drawing the bezel leaves
        // the shared strip unchanged.
        QImage cell = faces.value(kBezelBackdropFace, QImage(bezel.size(), QImage::Format_ARGB32_Premultiplied));
        // True exactly when the blank image was used. A new QImage has undefined pixels, so it
        // must be cleared before the bezel is drawn over it.
        if (faces.size() <= kBezelBackdropFace)
            cell.fill(Qt::transparent);
        // The painter is a temporary that ends with this statement, so the drawing is finished
        // before the cell is scaled on the next line.
        QPainter(&cell).drawImage(0, 0, bezel);
        pictures.append(Shrunk(cell, size));
    }
    return made.insert(size, pictures).value();
}

// Style 0 shows the bordered faces and any other value the plain ones. The gallery is cleared
// first, so changing style replaces the group and does not add a second.
void FillCircleFaceGallery(CRibbonGallery& gallery, int faceStyle)
{
    const bool bordered = faceStyle == 0;
    gallery.Clear();
    gallery.AddGroup(bordered ? QStringLiteral("Bordered") : QStringLiteral("Non-Bordered"),
                     CircleFacePictures(bordered, CRibbonGallery::kItemSize));
}

void ShowGalleryItem(CRibbonGallery& gallery, int index, const QList<QImage>& buttonPictures)
{
    gallery.SelectItem(index);
    // The index goes to SelectItem as it is, but the button picture changes only for an index
    // within the list. With 13 pictures, -1 or 13 leaves the button's present picture in place.
    if (index >= 0 && index < buttonPictures.size())
        gallery.SetButtonPicture(buttonPictures[index]);
}

// The only route from outside to the command class, which the unnamed namespace keeps private.
void RegisterInputWindowCommands(CMainFrame& frame)
{
    CSelectionCommands<CUDPGauge>::RegisterFamily<InputWindowCommands>(frame);
}
