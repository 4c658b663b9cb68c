#pragma once

#include <QHBoxLayout>

class QLabel;

// A row's box layout that a value's new text leaves alone. Qt lays a row out
// again whenever a label in it takes a new text, and then every box above
// the row: a posted event and a pass per level, for each row with a changed
// value, at every picture. A label whose width the row gives it (ignored
// size hint, or a fixed width) in a row of fixed height cannot move anything
// with its text, so for such a label the row keeps its layout as it is.
// Anything else (a label of another kind, a widget shown or hidden, a row
// whose height may change) lays the row out as usual.
class SteadyRowLayout : public QHBoxLayout
{
public:
    using QHBoxLayout::QHBoxLayout;

    // Sets label's text; a steady row holding it is not laid out again.
    static void setText(QLabel *label, const QString &text);

    void invalidate() override;

private:
    bool leavesRowAsItIs(const QLabel *label) const;
};
