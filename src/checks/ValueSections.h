#pragma once

#include "core/Controls.h"

#include <QString>

#include <vector>

// The dashboard's values by section, as the report lists them: each
// section's title and its value rows with their captions, in the page's
// order. The logger page is built from its own tables (a widget library);
// this is the same order and wording without widgets, for the report that
// probex-decode writes too. tst_checks_report compares the two.
namespace ValueSections {

struct Row
{
    QString caption; // without the colon
    Control control;
};

struct Section
{
    QString title;
    std::vector<Row> rows;
};

const std::vector<Section> &sections();

} // namespace ValueSections
