#pragma once
// The pieces every property dialog shares. Dialog layouts are .ui files whose
// controls are named c<id>; the kit's sections bind to those controls by name, so
// a dialog lays them out as it likes and several dialogs share one behaviour:
// - CColorButton: a colour picker (preset colours in five columns, an optional
//   "Automatic" entry, "Other Colors..."), promoted from a QToolButton in Designer;
// - CSourceChain: the source -> sensor template -> element drop-down chain;
// - CCommandSection: the data target, send mode and command of an output window;
// - ConnectHelp: a help button opening its online help page;
// - CPreviewWidget: a preview drawn into an image, so tests read its pixels.
// Every section edits the working copy it is given, never the real element.

#include "model/ComboRows.h"
#include "platform/Color.h"

#include <QImage>
#include <QObject>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <initializer_list>

class CDataSourceMgr;
class CDataSourceVL;
class CDataTargetMgr;
class CDataTargetVL;
class COutputWindow;
class CUDPSourceSensorItem;
class CUDPTargetCommand;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPainter;
class QRadioButton;

namespace vx {

// The control named c<id> of the dialog, or null.
template <typename T> T* Control(const QWidget& dialog, int id)
{
    return dialog.findChild<T*>(QStringLiteral("c%1").arg(id));
}

// Empties the box, adds every row with its object as item data and chooses the
// chosen row (none for -1). Returns the chosen row's object.
void* FillComboRows(QComboBox* combo, const ComboRows& rows);
// The object of row `index` (null for no row).
void* ComboObject(const QComboBox* combo, int index);
// The object of the current row.
void* CurrentComboObject(const QComboBox* combo);
template <typename T> T* CurrentObject(const QComboBox* combo) { return static_cast<T*>(CurrentComboObject(combo)); }

// The button opens the help page of the topic ("vl_help_component_ow").
void ConnectHelp(QAbstractButton* button, const QString& topic);

// The leading decimal integer of a text ("12ab" 12, "ab" 0), as an id edit is read.
qint32 LeadingInt(const QString& text);

// The named elements of a data-value command (a text command has none), item data
// the element's index; the element `valueIndex` chosen. Returns the chosen row.
int FillValueElements(QComboBox* list, const CUDPTargetCommand* command, int valueIndex);
// The element index of a row FillValueElements added; -1 for no row.
int ValueElementAt(const QComboBox* list, int row);

// A target list: every data target, the copy's chosen; the copy points at the
// chosen target. Returns its entry.
CDataTargetVL* LoadTargetList(QComboBox* list, CDataTargetMgr& targets, COutputWindow& copy);
// A row picked in a target list: the copy takes that target, or none for no row.
CDataTargetVL* PickTarget(const QComboBox* list, int row, COutputWindow& copy);

// "Test...": the slot's command of the working copy is composed by the target and
// sent at once through the target's own send path (UDP datagram, serial port), the
// sent bytes recorded when the target shows its traffic and the composed text
// logged on the design tab. The real command's active flag is left as it was.
// False when nothing was sent (no target, no command).
bool TestSendCommand(CDataTargetVL* entry, COutputWindow& copy, int slot);

} // namespace vx

// A colour button: shows its colour; a click opens a palette of preset colours in
// five columns, an optional "Automatic" entry above and "Other Colors..." below.
class CColorButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int kColumns = 5;

    explicit CColorButton(QWidget* parent = nullptr);

    COLORREF Color() const { return m_color; }
    // Shows the colour without telling anyone.
    void SetColor(COLORREF color);
    // The "Automatic" entry picks `color`; hidden unless enabled.
    void EnableAutomatic(const QString& label, COLORREF color, bool shown);
    bool IsAutomaticShown() const { return m_bAutomatic; }
    // The preset colours, five to a row.
    static const QList<COLORREF>& Presets();

public Q_SLOTS:
    // What a pick in the palette does: the colour is shown and colorChosen sent.
    void ChooseColor(COLORREF color);

Q_SIGNALS:
    void colorChosen(COLORREF color);

private:
    void ShowPalette();
    void UpdateSwatch();

    COLORREF m_color = 0;
    bool m_bAutomatic = false;
    QString m_automaticLabel;
    COLORREF m_automaticColor = 0xFFFFFF;
};

// The source -> sensor template -> element chain over three drop-down lists. The
// binding (source id, template id and external id, element) changes as the user
// picks; choosing no source keeps the ids the binding had.
class CSourceChain : public QObject
{
    Q_OBJECT
public:
    CSourceChain(CDataSourceMgr& sources, QComboBox* source, QComboBox* sensor, QComboBox* element,
                 QObject* parent = nullptr);

    // Fills the three lists for the binding.
    void Load(qint32 sourceId, qint32 sensorId, qint32 element);

    // Characters of a name each list shows at least.
    static constexpr int kChainNameChars = 30;

    qint32 SourceId() const { return m_nSourceId; }
    qint32 SensorId() const { return m_nSensorId; }
    qint32 SensorExtId() const { return m_nSensorExtId; }
    qint32 Element() const { return m_nElement; }
    CDataSourceVL* Source() const { return m_pSource; }
    CUDPSourceSensorItem* Sensor() const { return m_pSensor; }

Q_SIGNALS:
    void changed();

private:
    void OnSource(int index);
    void OnSensor(int index);
    void OnElement(int index);
    void FillSensors();
    void FillElements();

    CDataSourceMgr& m_sources;
    QComboBox* m_source;
    QComboBox* m_sensor;
    QComboBox* m_element;
    CDataSourceVL* m_pSource = nullptr;
    CUDPSourceSensorItem* m_pSensor = nullptr;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorId = 0;
    qint32 m_nSensorExtId = 0;
    qint32 m_nElement = 0;
    bool m_bFilling = false;
};

// The target and command section of an output window's dialog, on the controls
// c1034 (target), c520..c523 (send mode radios), c1023 (text commands), c1024
// (data-value commands, optional), c1030 (sub item, optional), c1029 (custom
// message) and c406 ("Test..."). It edits the working copy at once; the dialog
// takes the custom message on OK (TakeCustomMessage).
class CCommandSection : public QObject
{
    Q_OBJECT
public:
    // radios: the send mode of each of c520, c521, c522, c523 (-1: no such radio),
    // so a slider maps c522 to "Custom".
    CCommandSection(QWidget& dialog, COutputWindow& copy, CDataTargetMgr& targets, QObject* parent = nullptr);
    void SetRadioModes(int m520, int m521, int m522, int m523);

    // Target list, command lists, radios and enabling from the copy.
    void Load();
    void Refresh();
    void TakeCustomMessage();
    CDataTargetVL* Target() const { return m_pEntry; }

Q_SIGNALS:
    void changed();

private:
    void OnTarget(int index);
    void OnMode(int mode);
    // A row of the command statements (1023) or data references (1024) binds its command.
    void OnCommand(int listId, int index);
    void FillCommandLists();
    void FillSubItems();

    QWidget& m_dialog;
    COutputWindow& m_copy;
    CDataTargetMgr& m_targets;
    CDataTargetVL* m_pEntry = nullptr;
    int m_modes[4] = {0, 1, 2, 3};
    bool m_bFilling = false;
};

// A preview drawn into an image of the widget's size; paintEvent shows the image.
class CPreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CPreviewWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    // The preview as it is drawn now, at the widget's size.
    QImage Render() const;

protected:
    virtual void RenderPreview(QPainter& painter, const QRect& area) const = 0;
    void paintEvent(QPaintEvent* event) override;
};

class QButtonGroup;
class QDialog;
class QDialogButtonBox;
class QLayout;
class QPushButton;

namespace vx {

// A control built in code is named c<id>, as a Designer one is.
template <typename T> T* Named(T* widget, int id)
{
    widget->setObjectName(QStringLiteral("c%1").arg(id));
    return widget;
}
QPushButton* NamedButton(const QString& text, int id, QWidget* parent);
// OK (c1) and Cancel (c2), wired to accept and reject.
QDialogButtonBox* OkCancelBox(QDialog* dialog);
// Radio buttons c<first>... in a group whose ids are the buttons' resource ids.
QButtonGroup* RadioGroup(QWidget* parent, QLayout* layout, int first, const QStringList& texts);
// A colour button without the automatic choice: picking stores into the field,
// then `after` runs.
void BindColourField(QDialog* dialog, CColorButton* button, COLORREF& field, std::function<void()> after = {});
// Labels that each lead a row with an edit box, some inside group boxes: each label
// is widened so that the boxes after them start at one x in the dialog.
void AlignEditColumn(QWidget& dialog, std::initializer_list<QWidget*> labels);

} // namespace vx
