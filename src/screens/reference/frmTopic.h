#pragma once

#include "ReferenceScreen.h"

// The topic screen: the family's screen over tblTopic.
class frmTopic final : public ReferenceScreen
{
    Q_OBJECT
public:
    explicit frmTopic(QWidget* parent = nullptr)
        : ReferenceScreen(QStringLiteral("frmTopic"), ReferenceFamily::topic(), parent)
    {}
};
