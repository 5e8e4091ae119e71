#pragma once

#include <QStringList>

// The kinds of condition and cover a book is normally given: the book screen offers them in
// this order (other typed text is accepted too), and the charts list them in it.
namespace BookChoices {

inline QStringList conditions()
{
    return {"Mint", "Excl", "Good", "Fair", "Poor"};
}

inline QStringList covers()
{
    return {"Full Calf", "Half Calf",      "Leather Spine with Boards",
            "Boxed",     "Hard Back & DW", "Hard Back no DW",
            "Soft Back", "Paper Back"};
}

} // namespace BookChoices
