/*
 * Keeps the single registered host: GetAreasPanelHost returns whatever SetAreasPanelHost last
 * stored.
 */
#include "docview/AreasPanelHost.h"

namespace {

IAreasPanelHost* g_pAreasPanelHost = nullptr;

} // namespace

IAreasPanelHost* GetAreasPanelHost()
{
    return g_pAreasPanelHost;
}

void SetAreasPanelHost(IAreasPanelHost* pHost)
{
    g_pAreasPanelHost = pHost;
}
