#include "ScreenHost.h"

#include "lookup/BookLookup.h"

namespace {
// The one frame of the process; a second frame (tests) takes over until it goes.
ScreenHost* g_host = nullptr;
} // namespace

ScreenHost* ScreenHost::instance()
{
    return g_host;
}

ScreenHost::ScreenHost()
{
    g_host = this;
}

ScreenHost::~ScreenHost()
{
    if (g_host == this)
        g_host = nullptr;
}

BookLookup& ScreenHost::bookLookup()
{
    if (!m_bookLookup)
        m_bookLookup = BookLookup::asSettingsSay();
    return *m_bookLookup;
}
