#pragma once

#include "BookTreeWindow.h"

// Author/Book Listing: every author who has books, with the books beneath them.
class frmAuthorBook final : public BookTreeWindow
{
    Q_OBJECT
public:
    explicit frmAuthorBook(QWidget* parent = nullptr);
    static BookTreeKind kind();
};
