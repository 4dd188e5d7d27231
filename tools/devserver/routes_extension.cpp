// The share extension in the development world. It prepares and adds on the same two paths
// under the base address as the publish form (the publishing routes answer those); these
// routes add the refusals that need a computed answer, picked by the shared link.
#include "DevRoutes.h"
#include "tests/support/TestServer.h"

QUIV_DEV_ROUTES(extension)
{
    // A gateway in front of the service that answers with its own HTML page.
    server.setReply(QStringLiteral("/api.php/article/add_prepare?url=https://gateway.example.com/down"),
                    TestReply::raw("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html; charset=utf-8", 502));
    // A prepare that comes back as a page instead of JSON.
    server.setReply(QStringLiteral("/api.php/article/add_prepare?url=https://portal.example.com/login-wall"),
                    TestReply::raw("<html><body>请先登录</body></html>", "text/html; charset=utf-8", 200));
}
