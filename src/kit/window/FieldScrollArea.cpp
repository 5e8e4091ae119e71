#include "FieldScrollArea.h"

#include <QApplication>
#include <QLayout>
#include <QScrollBar>

namespace {

// The fewest lines of fields shown before the area gives up room no more.
constexpr int leastLines = 6;

} // namespace

FieldScrollArea::FieldScrollArea(QLayout* fields, QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("fieldScrollArea"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("fieldPage"));
    page->setLayout(fields);
    fields->setContentsMargins(0, 0, 0, 0);
    setWidget(page);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

QSize FieldScrollArea::sizeHint() const
{
    // All of the fields: the area scrolls only where its screen is given less.
    const QSize page = widget() ? widget()->sizeHint() : QSize();
    return page + QSize(2 * frameWidth(), 2 * frameWidth());
}

QSize FieldScrollArea::minimumSizeHint() const
{
    const int lines = fontMetrics().lineSpacing() * leastLines;
    const int bar = verticalScrollBar()->sizeHint().width();
    return {std::min(sizeHint().width(), 20 * fontMetrics().averageCharWidth()) + bar,
            std::min(sizeHint().height(), lines)};
}

void FieldScrollArea::focusChanged(QWidget* now)
{
    if (now && widget() && widget()->isAncestorOf(now))
        ensureWidgetVisible(now, 8, 8);
}
