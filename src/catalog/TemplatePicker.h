#pragma once

#include "catalog/CatalogPicker.h"

// The template catalogue: picks a template to colour (mode 0) or a folder
// and name to save a template under (mode 1); adds and deletes templates.
class CTemplatePicker : public CCatalogPicker {
    Q_OBJECT
public:
    explicit CTemplatePicker(QWidget* pParent = nullptr);

    // In mode 0, OK with no template focused is Cancel: the caller gets no
    // empty path to load.
    void accept() override;
};
