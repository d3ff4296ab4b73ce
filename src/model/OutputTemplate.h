#pragma once
// One entry of the component catalogue: what a palette shows and what the
// factory makes when the entry is dropped on the canvas.

#include "model/NodeList.h"

#include <QString>

// ComponentType: the family an entry (or a placed element) belongs to.
enum ComponentType : qint32 {
    COMPONENT_PROCESSING = 1,
    COMPONENT_GRAPHIC = 25,
    COMPONENT_CHART = 31,
    COMPONENT_INPUT_WINDOW = 70,
    COMPONENT_OUTPUT_WINDOW = 72,
};

// The subtype of a custom gauge entry: the component comes from its file.
constexpr qint32 COMPONENT_FROM_FILE = 120;

class COutputTemplate : public CNode
{
public:
    // The image index every custom gauge entry starts with.
    static constexpr qint32 kCustomImage = 47;

    COutputTemplate() = default;
    COutputTemplate(qint32 subtype, const QString& name, qint32 category, qint32 image)
        : m_strName(name), m_nImage(image), m_nCategory(category)
    {
        id = subtype;
    }
    ~COutputTemplate() override = default;

    qint32 Subtype() const { return id; }
    bool IsCustom() const { return id == COMPONENT_FROM_FILE; }

    QString m_strName;
    qint32 m_nRow = 0;        // the custom palette's row of the entry
    qint32 m_nImage = 0;      // picture in the palettes' image list; also picks variants
    qint32 m_nCategory = 0;   // ComponentType
    QString m_strSourceFile;  // custom gauges: the ".vlcg" path
    QString m_strIconFile;    // custom gauges: the 32 x 32 icon, when it exists
};
