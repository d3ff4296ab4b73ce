#pragma once
// The 13 shared "Arial" fonts of the canvas, the thermal view and a few dialogs.
// Drawing code picks its font here by slot, never makes its own.
//
// "Arial" is mapped to Liberation Sans (metric-compatible) the first time a set is
// made. Slots 7 and 8 read upwards: draw them with DrawVerticalText.

#include <QFont>
#include <QString>

class QPainter;

class CFontSet
{
public:
    static constexpr int kSlotCount = 13;
    // Slots by their use.
    enum Slot : int {
        FONT_10 = 0,
        FONT_12 = 1,           // canvas background texts
        FONT_12_BOLD = 2,      // elements, panels, drag label, status panels
        FONT_14 = 3,
        FONT_14_HEAVY = 4,
        FONT_16 = 5,
        FONT_18_BOLD = 6,
        FONT_11_VERTICAL = 7,
        FONT_12_BOLD_VERTICAL = 8,
        FONT_20_BOLD = 9,
        FONT_20 = 10,
        FONT_24_BOLD = 11,
        FONT_36_BOLD = 12,
    };

    CFontSet() = default;
    ~CFontSet() { DeleteFonts(); }

    // Makes all 13 anew (calling it twice leaves 13). Returns 0.
    int CreateFonts();
    // Drops the fonts; CreateFonts makes them again. Returns 0.
    int DeleteFonts();
    bool IsCreated() const { return m_bCreated; }
    int GetFontCount() const { return m_bCreated ? kSlotCount : 0; }

    // The slot's font (a default "Arial" of the slot's height before CreateFonts).
    const QFont& Font(int slot) const;
    // The slot's cell height in pixels.
    static int CellHeight(int slot);
    static bool IsVertical(int slot) { return slot == FONT_11_VERTICAL || slot == FONT_12_BOLD_VERTICAL; }

    // Text reading upwards with its baseline start at (x, y), in the painter's pen.
    static void DrawVerticalText(QPainter& painter, const QFont& font, int x, int y, const QString& text);

    // Maps "Arial" to the installed metric-compatible face; once per process.
    static void InstallFaceSubstitution();
    // A font of the face "Arial" whose cell (ascent + descent) is the given height.
    static QFont MakeFont(int cellHeight, int weight);

private:
    QFont m_fonts[kSlotCount];
    bool m_bCreated = false;
};
