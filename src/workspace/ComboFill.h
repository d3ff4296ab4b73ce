#pragma once
// Puts the rows a registry offers (model/ComboRows.h) into a combo box.

#include "model/ComboRows.h"

class QComboBox;

// Empties the box, adds every row with its object as item data and chooses the
// chosen row. Returns that row's object, null when no row is chosen.
void* FillComboBox(QComboBox* combo, const ComboRows& rows);
// The object of a row added by FillComboBox; null for no row.
void* ComboItem(const QComboBox* combo, int index);
