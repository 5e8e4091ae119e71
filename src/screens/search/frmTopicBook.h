#pragma once

#include "BookTreeWindow.h"

// Topic/Book Listing: every topic that has books, with its books beneath it.
class frmTopicBook final : public BookTreeWindow
{
    Q_OBJECT
public:
    explicit frmTopicBook(QWidget* parent = nullptr);
    static BookTreeKind kind();
};
