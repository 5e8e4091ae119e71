#pragma once

#include "ReferenceScreen.h"

// The publisher screen: the family's screen over tblPublisher.
class frmPublisher final : public ReferenceScreen
{
    Q_OBJECT
public:
    explicit frmPublisher(QWidget* parent = nullptr)
        : ReferenceScreen(QStringLiteral("frmPublisher"), ReferenceFamily::publisher(), parent)
    {}
};
