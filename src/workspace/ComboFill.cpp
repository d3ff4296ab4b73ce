/*
 * Fills a combo box from prepared rows and reads a row's object back as an untyped pointer, which
 * the caller must cast to the type it stored.
 */
#include "workspace/ComboFill.h"

#include <QComboBox>
#include <QVariant>

void* FillComboBox(QComboBox* combo, const ComboRows& rows)
{
    if (!combo)
        return nullptr;
    combo->clear();
    for (const ComboRow& row : rows.rows)
        combo->addItem(row.text, QVariant::fromValue(row.item));
    combo->setCurrentIndex(rows.selected);
    return rows.SelectedItem();
}

void* ComboItem(const QComboBox* combo, int index)
{
    if (!combo || index < 0 || index >= combo->count())
        return nullptr;
    return combo->itemData(index).value<void*>();
}
