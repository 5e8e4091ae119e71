#pragma once

class QGridLayout;
class QLineEdit;
class QString;
class QWidget;

// A box for one figure on the next row of `grid`: its caption on the left, the box on the
// right with its text aligned right, as the statistics and price windows show their figures.
QLineEdit* addFigureBox(QGridLayout* grid, QWidget* parent, const QString& objectName,
                        const QString& caption);
