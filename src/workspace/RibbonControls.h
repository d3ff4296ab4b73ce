#pragma once
// The ribbon's own controls: the colour button with its palette of colour groups,
// the number edit with its spin buttons, and the gallery button.

#include <QColor>
#include <QList>
#include <QToolButton>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;

// A colour button: pressing it opens a palette of labelled colour groups, an
// optional automatic entry and an optional entry for other colours.
class CRibbonColorButton : public QToolButton
{
    Q_OBJECT
public:
    struct Group
    {
        QString m_strLabel;   // empty: an unlabelled group
        QList<QRgb> m_colors;
    };

    explicit CRibbonColorButton(QWidget* parent = nullptr);

    void RemoveAllColors();
    void AddColorsGroup(const QString& label, const QList<QRgb>& colors);
    // The automatic entry; shown in the palette only while enabled.
    void SetAutomaticColorButton(const QString& label, QColor color, bool enabled);
    void EnableOtherButton(const QString& label, const QString& tooltip);
    // Pressing the button opens the palette (no default command).
    void SetDefaultCommand(bool on) { m_bDefaultCommand = on; }

    QColor GetColor() const { return m_color; }
    void SetColor(QColor color);

    const QList<Group>& Groups() const { return m_groups; }
    int ColorCount() const;
    bool HasOtherButton() const { return !m_strOtherLabel.isEmpty(); }
    QString OtherButtonLabel() const { return m_strOtherLabel; }
    bool IsAutomaticShown() const { return m_bAutomaticEnabled; }
    bool HasDefaultCommand() const { return m_bDefaultCommand; }
    // The palette as it would open now (rebuilt from the groups).
    QMenu* Palette();

    // A colour picked in the palette: it becomes the button's colour and the
    // button's command runs.
    void ChooseColor(QColor color);

Q_SIGNALS:
    void colorChosen(QColor color);

private:
    void RebuildPalette();
    void UpdateSwatch();

    QList<Group> m_groups;
    QColor m_color = Qt::white;
    QString m_strAutomaticLabel;
    QColor m_automatic;
    bool m_bAutomaticEnabled = false;
    QString m_strOtherLabel;
    QString m_strOtherTooltip;
    bool m_bDefaultCommand = true;
    bool m_bPaletteStale = true;
    QMenu* m_palette = nullptr;
    QIcon m_baseIcon;
};

// A number edit: a caption, the text field and two spin buttons that keep the value
// within the range; the command runs on Enter and on a spin.
class CRibbonNumberEdit : public QWidget
{
    Q_OBJECT
public:
    CRibbonNumberEdit(const QString& label, int min, int max, QWidget* parent = nullptr);

    // The C library's integer reading: leading blanks, an optional sign, digits;
    // anything else ends the number, no digit gives 0. removeCommas first drops
    // every comma (the width edit's rule).
    static int ReadInteger(const QString& text, bool removeCommas = false);

    QString GetEditText() const;
    void SetEditText(const QString& text);
    int Min() const { return m_nMin; }
    int Max() const { return m_nMax; }
    QLineEdit* Edit() const { return m_edit; }
    QLabel* Caption() const { return m_caption; }
    // One step up or down, within the range.
    void Spin(int step);

Q_SIGNALS:
    void commit();

private:
    QLabel* m_caption;
    QLineEdit* m_edit;
    int m_nMin;
    int m_nMax;
};

// A gallery button: a palette of picture items in labelled groups, one selected.
// Picking an item selects it and runs the button's command.
class CRibbonGallery : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int kItemSize = 24;

    explicit CRibbonGallery(QWidget* parent = nullptr);

    void Clear();
    // A group of items, one a picture (shown at the item size); an empty label
    // gives a group without a caption.
    void AddGroup(const QString& label, const QList<QImage>& items);
    int ItemCount() const;
    QStringList GroupLabels() const;
    QImage ItemPicture(int index) const;
    int GetSelectedItem() const { return m_nSelected; }
    // -1 selects nothing; an index past the items likewise.
    void SelectItem(int index);
    // The button's own picture, in place of its icon.
    void SetButtonPicture(const QImage& picture);
    // The palette as it would open now; its item buttons are named "galleryItem<index>".
    QMenu* Palette();
    // An item picked in the palette.
    void ChooseItem(int index);

Q_SIGNALS:
    void itemChosen(int index);

private:
    void RebuildPalette();

    struct Group
    {
        QString m_strLabel;
        QList<QImage> m_items;
    };
    QList<Group> m_groups;
    int m_nSelected = -1;
    bool m_bPaletteStale = true;
    QMenu* m_menu;
};
