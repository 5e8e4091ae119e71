#pragma once

#include "ReferenceScreen.h"

// The author screen: the family's screen over tblAuthor.
class frmAuthor final : public ReferenceScreen
{
    Q_OBJECT
public:
    explicit frmAuthor(QWidget* parent = nullptr)
        : ReferenceScreen(QStringLiteral("frmAuthor"), ReferenceFamily::author(), parent)
    {}
};
