#pragma once

#include "catalog/CatalogPicker.h"

// The mosavelle catalogue: picks a mosavelle to open (mode 0) or a folder
// and name to save one under (mode 1). Files come and go only by dragging.
class CMosavellePicker : public CCatalogPicker {
    Q_OBJECT
public:
    explicit CMosavellePicker(QWidget* pParent = nullptr);
};
