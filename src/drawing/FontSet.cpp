/*
 * Makes a fixed table of fonts and hands them out by slot number. CreateFonts turns kSlots into
 * fonts held by the set; before that, and after DeleteFonts, Font answers from a static table of
 * the same sizes, so a caller gets a usable font at any time. MakeFont turns a cell height into a
 * pixel size for both tables.
 */
#include "drawing/FontSet.h"

#include <QPainter>

#include <mutex>

namespace {

struct SlotSpec
{
    int height;
    int weight;   // GDI weight: 0 don't care, 400 normal, 700 bold, 900 heavy
};

constexpr SlotSpec kSlots[CFontSet::kSlotCount] = {
    {10, 400}, {12, 400}, {12, 700}, {14, 400}, {14, 900}, {16, 400}, {18, 700},
    {11, 0},   {12, 700}, {20, 700}, {20, 400}, {24, 700}, {36, 700},
};

QFont::Weight QtWeight(int gdiWeight)
{
    if (gdiWeight >= 900)
        return QFont::Black;
    if (gdiWeight >= 700)
        return QFont::Bold;
    return QFont::Normal;
}

} // namespace

void CFontSet::InstallFaceSubstitution()
{
    static std::once_flag once;
    std::call_once(once, [] { QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans")); });
}

// Adding 1144, half the divisor, rounds to the nearest pixel size: a cell of 12 gives 25720 / 2288
// = 11, a cell of 36 gives 32. The floor of 1 keeps zero and negative heights valid.
QFont CFontSet::MakeFont(int cellHeight, int weight)
{
    InstallFaceSubstitution();
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // A GDI cell height holds ascent and descent: Arial's come to 2288 of 2048 units per em.
    font.setPixelSize(qMax(1, (cellHeight * 2048 + 1144) / 2288));
    font.setWeight(QtWeight(weight));
    return font;
}

int CFontSet::CellHeight(int slot)
{
    return slot >= 0 && slot < kSlotCount ? kSlots[slot].height : kSlots[FONT_12].height;
}

int CFontSet::CreateFonts()
{
    DeleteFonts();
    for (int i = 0; i < kSlotCount; ++i)
        m_fonts[i] = MakeFont(kSlots[i].height, kSlots[i].weight);
    m_bCreated = true;
    return 0;
}

int CFontSet::DeleteFonts()
{
    for (QFont& font : m_fonts)
        font = QFont();
    m_bCreated = false;
    return 0;
}

const QFont& CFontSet::Font(int slot) const
{
    // Repeats kSlots entry by entry; change both together.
    static const QFont fallback[kSlotCount] = {
        MakeFont(10, 400), MakeFont(12, 400), MakeFont(12, 700), MakeFont(14, 400), MakeFont(14, 900),
        MakeFont(16, 400), MakeFont(18, 700), MakeFont(11, 0),   MakeFont(12, 700), MakeFont(20, 700),
        MakeFont(20, 400), MakeFont(24, 700), MakeFont(36, 700),
    };
    const int s = slot >= 0 && slot < kSlotCount ? slot : int(FONT_12);
    return m_bCreated ? m_fonts[s] : fallback[s];
}

void CFontSet::DrawVerticalText(QPainter& painter, const QFont& font, int x, int y, const QString& text)
{
    painter.save();
    painter.setFont(font);
    // Moving before turning keeps (x, y) in unrotated coordinates.
    painter.translate(x, y);
    painter.rotate(-90.0);
    painter.drawText(0, 0, text);
    painter.restore();
}
