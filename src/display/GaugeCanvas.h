#pragma once
// What input-window drawing asks of the canvas that hosts it: the shared fonts
// by slot, the pictures of the renderer's image strips by list and index, and
// whether the live system runs. The renderer gives its own; the defaults here
// draw without pictures, so a window can be drawn into any QImage.

#include <QFont>

class QPainter;

class CGaugeCanvas
{
public:
    // Image strips by the bitmap that names them.
    enum ImageList {
        kList16 = 337,          // link icons and centre caps
        kList32 = 467,          // data-log activity
        kListFaces = 375,       // bordered dial faces
        kListBezels = 382,
        kListSimpleFaces = 381,
        kListTicksLight = 394,
        kListTicksDark = 395,
        kListSimpleTicksLight = 392,   // also the black plate (19), bezel (17) and aircraft (22)
        kListSimpleTicksDark = 393,
        kListBackdrops = 411,
    };

    virtual ~CGaugeCanvas() = default;

    // The shared font of a slot (0 to 12, all "Arial"): 10, 12, 12 bold, 14, 14 heavy,
    // 16, 18 bold, 11 vertical, 12 bold vertical, 20 bold, 20, 24 bold, 36 bold.
    virtual QFont Font(int slot) const;
    // Draws picture `index` of an image strip with its top-left at (x, y), at the
    // strip's cell size or, when w and h are given, stretched to them.
    virtual void DrawListImage(QPainter& painter, int list, int index, int x, int y, int w = -1, int h = -1) const;
    // The system model's simulation sender exists and runs.
    virtual bool IsLive() const { return false; }

    // Which part a draw paints: both in one pass (printing, export, design-time
    // frames), what does not move (the renderer's cached picture of the window), or
    // what moves (drawn over that picture on live frames).
    enum Pass { kPassAll, kPassStatic, kPassDynamic };
    Pass DrawPass() const { return m_pass; }
    void SetDrawPass(Pass pass) const { m_pass = pass; }
    bool DrawsStatic() const { return m_pass != kPassDynamic; }
    bool DrawsDynamic() const { return m_pass != kPassStatic; }

private:
    mutable Pass m_pass = kPassAll;
};
