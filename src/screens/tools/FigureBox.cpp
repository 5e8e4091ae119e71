/*
 * Adds one captioned, right-aligned box below whatever the grid already holds.
 */
#include "FigureBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

QLineEdit* addFigureBox(QGridLayout* grid, QWidget* parent, const QString& objectName, const QString& caption)
{
    // Read once, before anything is added, so caption and box share a row; an empty QGridLayout
    // already counts one row.
    const int row = grid->rowCount();
    auto* label = new QLabel(caption, parent);
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setMinimumWidth(140);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}
