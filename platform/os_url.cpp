// Opening web addresses through the desktop.
#include "platform/os_url.h"

#include <QDesktopServices>
#include <QUrl>
#include <cerrno>

#include "platform/os_app.h"
#include "platform/os_error.h"

namespace {
os_open_url_hook current_hook = nullptr;
}

os_open_url_hook os_set_open_url_hook(os_open_url_hook hook)
{
    os_open_url_hook previous = current_hook;
    current_hook = hook;
    return previous;
}

bool os_open_url(const char* url)
{
    if (current_hook) return current_hook(url);
    if (!os_app_start(0, nullptr)) {
        os_set_last_error(OS_ERROR_NO_DISPLAY);
        return false;
    }
    const QUrl address(QString::fromUtf8(url ? url : ""), QUrl::StrictMode);
    // Only addresses for a browser or a mail program: nothing that would run or open a local file.
    if (!address.isValid() || (address.scheme() != "https" && address.scheme() != "http" && address.scheme() != "mailto")) {
        os_set_last_error(EINVAL);
        return false;
    }
    if (QDesktopServices::openUrl(address)) return true;
    os_set_last_error(ENOENT);
    return false;
}
