#pragma once
// The picture strips the drawing code takes its icons, dial faces, tick numbers,
// pads and backdrops from, named by the bitmap number the drawing refers to and
// cut into cells of the list's size. Our own art, drawn by code on first use;
// every cell shows something.

#include <QImage>
#include <QList>

class QPainter;

namespace vx {

enum ImageListId : int {
    IMAGES_16 = 337,            // lamps, states, panel buttons, link icons
    IMAGES_24 = 535,
    IMAGES_32 = 467,            // animation frames
    IMAGES_RUN = 410,           // 24 x 24: run buttons, frames 0..5 and 7..12
    IMAGES_FACES_BORDERED = 375,
    IMAGES_441 = 441,
    IMAGES_BEZELS = 382,
    IMAGES_TICKS_BORDERED_LIGHT = 394,
    IMAGES_TICKS_BORDERED_DARK = 395,
    IMAGES_FACES_SIMPLE = 381,  // also switch images 13 (zero) and 14 (non-zero)
    IMAGES_TICKS_LIGHT = 392,   // image 19: the black plate
    IMAGES_TICKS_DARK = 393,
    IMAGES_408 = 408,
    IMAGES_SMALL_PAD = 475,     // image = pressed direction 0..4
    IMAGES_256 = 411,           // backdrops; big pad 0..4
    IMAGES_TABS = 9001,         // 110 x 28: 1 tab, 2 current tab, 7 new-tab button
};

// Whether a dial face is drawn dark, so that light ink reads on it: of the bordered
// faces 5, 6, 8, 12, 22 and 25, of the other faces all but 0 and 3.
bool IsDarkDialFace(bool bordered, int face);

// The list's cells (empty for an unknown id). User-interface thread.
const QList<QImage>& ImageList(int listId);
int ImageListCellWidth(int listId);
int ImageListCellHeight(int listId);
// Draws cell index of the list at (x, y), alpha kept; nothing for an index outside the list.
void DrawListImage(QPainter& painter, int listId, int index, int x, int y);
// The same scaled into w x h. On a layer of the canvas' format shifted by whole pixels
// the scaled cell is kept for the next frames (per thread, the last few sizes).
void DrawListImage(QPainter& painter, int listId, int index, int x, int y, int w, int h);

} // namespace vx
